// The stand-in client's services that the utility object asks: user cards, levels,
// fraud reports, pretty numbers, URL ratings, user-information queries, the channel
// manager, the keyword filter, VIP faces and game emoticons.
#include <QStringList>
#include <cmath>

#include "client/testing.h"
#include "kzbase/nameid.h"

namespace client::testing {

namespace {

// Writes each number in decimal, separated by commas inside braces, so {1, 2} becomes "{1,2}" and
// an empty vector gives "{}". queryUsersInfo uses it for the call it records.
QString joined(const std::vector<uint64_t>& numbers) {
    QStringList parts;
    for (uint64_t n : numbers)
        parts << QString::number(n);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Uses the same brace form for texts, which go in unquoted and unescaped. A text that holds a
// comma therefore reads the same as two texts.
QString joined(const std::vector<std::string>& texts) {
    QStringList parts;
    for (const std::string& t : texts)
        parts << QString::fromStdString(t);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// `n` in decimal, without a text of its own.
void appendNumber(QString& text, qulonglong n) {
    // Twenty characters hold the largest unsigned 64-bit value, 18446744073709551615, which has
    // exactly 20 digits.
    char digits[20];
    int at = sizeof digits;
    // Fills the digits from the end of the buffer backwards. The do-while still writes one '0'
    // when n starts at zero.
    do {
        digits[--at] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    // The buffer has no terminator, so the length of the used tail must be given. For n = 305 that
    // tail is the last 3 characters.
    text += QLatin1String(digits + at, int(sizeof digits) - at);
}

// Writes a minus sign for negatives, then the magnitude through the unsigned overload.
void appendNumber(QString& text, qlonglong n) {
    if (n < 0)
        text += QLatin1Char('-');
    // Negates in unsigned arithmetic so the lowest value has a magnitude. INT_MIN becomes
    // 2147483648 and is written as "-2147483648"; negating it as a signed value would overflow.
    appendNumber(text, n < 0 ? 0 - qulonglong(n) : qulonglong(n));
}

// "request(code,[args])": numbers and texts as they are, an address as "colour". Written
// into one text: the channel tree asks for a nick colour per row on every run.
QString requestText(int code, const QVariantList& args) {
    QString text;
    // Reserves room so a typical request text grows without reallocating.
    text.reserve(48);
    text += QLatin1String("request(");
    appendNumber(text, qlonglong(code));
    text += QLatin1String(",[");
    for (int i = 0; i < args.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        const QVariant& arg = args[i];
        // Chooses the form by the exact stored type. A void* stands for the out address and is
        // written as "colour". Int and ULongLong go through appendNumber. Any other type, such as
        // a QString "x" or a plain uint, goes through QVariant::toString.
        switch (arg.userType()) {
            case QMetaType::VoidStar:
                text += QLatin1String("colour");
                break;
            case QMetaType::Int:
                appendNumber(text, qlonglong(arg.toInt()));
                break;
            case QMetaType::ULongLong:
                appendNumber(text, qulonglong(arg.toULongLong()));
                break;
            default:
                text += arg.toString();
        }
    }
    text += QLatin1String("])");
    return text;
}

}  // namespace

// ---- Grown objects of the channel service and the component store ----

uint32_t ChannelUserList::getUserCount(uint32_t subSid) {
    // Finds or registers the name id on every call.
    const NAME_ID pid = insert_name_id(L"dwPid");
    uint32_t count = 0;
    // Counts each user whose dwPid field equals subSid. With three users all in 88002, asking for
    // 88002 gives 3 and asking for 1 gives 0.
    for (const auto& user : users)
        count += user.second->getUInt32(pid) == subSid ? 1 : 0;
    return count;
}

// Records every request whatever its code. Only code 0 with at least three arguments, the third a
// void*, is answered as the nick-colour question.
void ChannelWindow::request(int code, const QVariantList& args) {
    calls.record(requestText(code, args));
    if (code != 0 || args.size() < 3 || args[2].userType() != QMetaType::VoidStar)
        return;
    // The key is the pair (args[0] as int, args[1] as uid), which matches how nickColours is
    // filled as {3, uid}.
    auto it = nickColours.find({args[0].toInt(), args[1].toULongLong()});
    auto* colour = static_cast<uint32_t*>(args[2].value<void*>());
    // Writes the colour only when the pair is known and the address is non-null. Otherwise the
    // caller's variable keeps its old value.
    if (it != nickColours.end() && colour)
        *colour = it->second;
}

void ComStore::getComponentDataPath(const std::string& componentName, std::wstring& path) {
    auto it = dataPaths.find(componentName);
    // Always overwrites path, with an empty text for an unknown component name.
    path = it == dataPaths.end() ? std::wstring() : it->second;
}

// ---- The utility object's services ----

void UserInfoFrames::showUserInfoFrame(uint64_t uid, int flags) {
    // Only records the call; no frame is shown.
    calls.record(QStringLiteral("show(%1,%2)").arg(uid).arg(flags));
}

uint32_t LevelUtility::levelFromPoints(uint32_t points) {
    // An entry set in levels wins over the formula for that exact number of points.
    auto it = levels.find(points);
    if (it != levels.end())
        return it->second;
    // floor((sqrt(16p+1) - 1) / 2 + 1), computed in double so large point counts do not overflow.
    // p = 0 gives 1, p = 1 gives 2 (about 2.56), p = 3 gives exactly 4 (sqrt 49 = 7).
    return static_cast<uint32_t>(std::floor((std::sqrt(16.0 * points + 1.0) - 1.0) / 2.0 + 1.0));
}

void AntiReport::sendReportRequest() {
    calls.record(QStringLiteral("sendReportRequest"));
}

const wchar_t* PrettyNumInfo::text(const std::wstring& key) {
    auto it = texts.find(key);
    // The pointer points into the stored wstring, so it stays valid only while that entry is
    // unchanged. An unknown key gives nullptr.
    return it == texts.end() ? nullptr : it->second.c_str();
}

void VipMisc::getPrettyNumText(std::wstring& out, int kind, uint32_t number,
                               const std::wstring& key) {
    // Records the call before the lookup, so unanswered asks are kept too.
    calls.record(
        QStringLiteral("text(%1,%2,%3)").arg(kind).arg(number).arg(QString::fromStdWString(key)));
    // Clears out first, so any ask that is not answered leaves it empty rather than holding an
    // earlier text.
    out.clear();
    auto byNumber = texts.find(number);
    // Answers only kind 6. Kind 7 with the same number and key still gives an empty text.
    if (kind != 6 || byNumber == texts.end())
        return;
    auto text = byNumber->second.find(key);
    if (text != byNumber->second.end())
        out = text->second;
}

void VipMisc::getPrettyNumInfo(comptr<ILumoPrettyNumInfo>& out, uint32_t number) {
    calls.record(QStringLiteral("info(%1)").arg(number));
    auto it = infos.find(number);
    // Leaves out as it was when no info is stored for the number.
    if (it != infos.end())
        out = it->second.get();
}

void UrlChecker::checkUrl(const std::wstring& url) {
    // Only records the URL. Ratings are sent separately through urlChecked.
    calls.record(QStringLiteral("check(%1)").arg(QString::fromStdWString(url)));
}

void UserInfoQuery::queryUsersInfo(const std::vector<uint64_t>& uids, bool all,
                                   const std::vector<std::string>& properties,
                                   const std::string& context) {
    // Keeps the last context so a later reply can carry it back.
    lastContext = context;
    calls.record(QStringLiteral("query(%1,%2,%3,%4)")
                     .arg(joined(uids))
                     .arg(int(all))
                     .arg(joined(properties))
                     .arg(QString::fromStdString(context)));
}

void ChannelManager::getChannelBag(comptr<IPropBagWrapper>& out, const ChannelBagKey& key) {
    // Records the whole key, but looks it up by sid alone; subSid and scope play no part in
    // finding the bag.
    calls.record(QStringLiteral("bag(%1,%2,%3)").arg(key.sid).arg(key.subSid).arg(key.scope));
    auto it = channels.find(key.sid);
    if (it != channels.end())
        out = it->second.get();
}

PropBag& ChannelManager::addChannel(uint32_t sid) {
    // operator[] inserts a null comptr for a new sid. The bag is made only then, so later calls
    // for the same sid return the same bag.
    comptr<PropBag>& bag = channels[sid];
    if (!bag)
        bag = make<PropBag>();
    return *bag;
}

void KeywordFilter::filter(const std::wstring& purpose, const KeywordText& in, KeywordText& out) {
    // Records the text as it came in, before any masking.
    calls.record(QStringLiteral("filter(%1,%2,%3)")
                     .arg(QString::fromStdWString(purpose))
                     .arg(in.kind)
                     .arg(QString::fromStdWString(in.text)));
    out.kind = in.kind;
    out.text = in.text;
    for (const std::wstring& word : words) {
        // Skips empty words. find of an empty word matches at the current position every time, so
        // the loop below would never end.
        if (word.empty())
            continue;
        // Searches again after the masked run. Each word is applied in turn to the already masked
        // text, so "ab" turns "xabyab" into "x**y**" and the kind 8 is copied unchanged.
        for (size_t at = out.text.find(word); at != std::wstring::npos;
             at = out.text.find(word, at + word.size())) {
            out.text.replace(at, word.size(), std::wstring(word.size(), L'*'));
        }
    }
}

void VipFace::getFaceRecord(VipFaceRecord& out, const std::wstring& key) {
    auto it = faces.find(key);
    // An unknown key gives a default VipFaceRecord, so out never keeps an earlier face.
    out = it == faces.end() ? VipFaceRecord() : it->second;
}

void VipFace::getFaceFileData(std::string& out, const std::wstring& file) {
    auto it = files.find(file);
    // An unknown file name gives empty data.
    out = it == files.end() ? std::string() : it->second;
}

void GameSmilies::getSmileyFileData(std::string& out, const std::wstring& key) {
    auto it = files.find(key);
    // An unknown key gives empty data.
    out = it == files.end() ? std::string() : it->second;
}

// Makes a new object for each service, but reuses the client's channel manager when it has one. It
// registers each object under its service name and points the client's channel at the manager, so
// the channel's getChannelManager hands out the same object the caller receives.
UtilityServices installUtilityServices(const Client& client) {
    UtilityServices s;
    s.userInfoFrames = make<UserInfoFrames>();
    s.levels = make<LevelUtility>();
    s.antiReport = make<AntiReport>();
    s.vipMisc = make<VipMisc>();
    s.urlChecker = make<UrlChecker>();
    s.userInfoQuery = make<UserInfoQuery>();
    // Reuses client.manager when present so the manager seen through the channel and the one
    // returned here are the same object.
    s.channelManager = client.manager ? client.manager : make<ChannelManager>();
    s.keywordFilter = make<KeywordFilter>();
    s.vipFace = make<VipFace>();
    s.gameSmilies = make<GameSmilies>();
    const std::string common = "com.lumo.commonservice";
    setServiceInterface<ILumoUserInfoFrameManagerEx>(common, s.userInfoFrames);
    setServiceInterface<ILumoUtility>(common, s.levels);
    setServiceInterface<IKzInnerAntiCom2>(common, s.antiReport);
    setServiceInterface<ILumoVipMisc>(common, s.vipMisc);
    setServiceInterface<ILumoCheckUrlStatus>(common, s.urlChecker);
    setServiceInterface<ILumoImQueryUserInfo>(common, s.userInfoQuery);
    setServiceInterface<ILumoChannelKeywordFilter>("com.lumo.channelservice", s.keywordFilter);
    setServiceInterface<ILumoVipFace>("com.lumo.vipservice", s.vipFace);
    setServiceInterface<ILumoGameSmilies>("com.lumo.gamesmiliesservice", s.gameSmilies);
    // Links the manager only when the client was built with a channel.
    if (client.channel)
        client.channel->manager = s.channelManager.get();
    return s;
}

}  // namespace client::testing
