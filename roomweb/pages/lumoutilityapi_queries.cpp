// The Utility object's channel, user and VIP queries, and the user-information query
// whose answer comes back as a signal.
#include <QPixmap>
#include <QVariant>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "client/channelservice.h"
#include "client/channelwindow.h"
#include "client/utilityservices.h"
#include "client/vipservice.h"
#include "gexfw/bus.h"
#include "kzutility/text.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "roomweb/pages/lumoutilityapi_p.h"

using namespace utility_detail;

namespace {

// Pretty numbers the client knows lie in 1 to 0x20000.
constexpr quint32 kFirstPrettyNumber = 1;
// getLianghaoData answers an empty map outside this range, without asking the VIP service.
constexpr quint32 kLastPrettyNumber = 0x20000;
// This is the kind passed to every getPrettyNumText lookup below.
constexpr int kPrettyNumberKind = 6;

// These are the defaults as ARGB, used when the channel window is missing or does not change the
// colour.
constexpr quint32 kPublicNickColour = 0xFF808080u;
constexpr quint32 kPrivateNickColour = 0xFF00425Eu;
// The channel window's request that lets the client choose a chat nick's colour.
constexpr int kNickColourRequest = 3;

// This text kind is sent with the message to the keyword filter and preset in its answer.
constexpr int kChatText = 8;

// "#rrggbb" of a 32-bit ARGB word; the alpha byte is dropped.
QString colourText(quint32 argb) {
    // The hex is lowercase and padded to six digits: 0xFF00425E gives "#00425e" and 0xFF808080
    // gives "#808080".
    return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QString prettyNumText(ILumoVipMisc& vip, quint32 number, const wchar_t* key) {
    std::wstring text;
    // text starts empty, so a key the VIP service does not fill gives an empty string.
    vip.getPrettyNumText(text, kPrettyNumberKind, number, key);
    return QString::fromStdWString(text);
}

// A decimal number of the info object, 0 when absent or unreadable.
quint32 infoNumber(ILumoPrettyNumInfo& info, const wchar_t* key) {
    const wchar_t* text = info.text(key);
    if (!text)
        return 0;
    bool ok = false;
    // toUInt fails on anything but plain digits, such as "12px" or "-1", and that reads as 0.
    const quint32 value = QString::fromWCharArray(text).toUInt(&ok, 10);
    return ok ? value : 0;
}

QString base64Of(const std::string& bytes) {
    return QString::fromStdString(kzutility::text::toBase64String(bytes));
}

bool parsesAsJson(const std::string& text) {
    rapidjson::Document document;
    // The length is passed, so parsing does not depend on a terminating zero.
    return lumo::parseJsonDocument(document, text.data(), text.size());
}

}  // namespace

QVariantMap LumoUtilityApi::getLianghaoData(quint32 lianghao) {
    LUMO_LOG(kTag, 1) << "getLianghaoData: " << lianghao;
    // An out-of-range number gives a map with no keys, unlike getVipPrettyNumInfo, which answers
    // code -1.
    if (lianghao < kFirstPrettyNumber || lianghao > kLastPrettyNumber)
        return {};
    auto vip = clientInterface<ILumoVipMisc>(lumo::service::kCommonService);
    if (!vip)
        return {};
    const QString imgPath = prettyNumText(*vip, lianghao, L"icon14");
    // The suffix is added even when clickUrl is empty, which gives just "-pindao".
    const QString url = prettyNumText(*vip, lianghao, L"clickUrl") + QStringLiteral("-pindao");
    const QString tooltip = prettyNumText(*vip, lianghao, L"tooltip");
    LUMO_LOG(kTag, 1) << "getLianghaoData: " << lianghao << " " << imgPath << " " << url << " "
                      << tooltip;
    return {{QStringLiteral("imgPath"), imgPath},
            {QStringLiteral("url"), url},
            {QStringLiteral("tooltip"), tooltip}};
}

QVariantMap LumoUtilityApi::getVipPrettyNumInfo(quint32 lianghao) {
    LUMO_LOG(kTag, 1) << "getVipPrettyNumInfo: " << lianghao;
    // Each early return keeps code -1; code is set to 0 only after all the fields are in.
    QVariantMap result{{QStringLiteral("code"), -1}};
    auto vip = clientInterface<ILumoVipMisc>(lumo::service::kCommonService);
    if (!vip)
        return result;
    comptr<ILumoPrettyNumInfo> info;
    vip->getPrettyNumInfo(info, lianghao);
    if (!info)
        return result;
    const wchar_t* tips = info->text(L"tipsUrl");
    const QString tipsUrl = tips ? QString::fromWCharArray(tips) : QString();
    result.insert(QStringLiteral("tipsUrl"), tipsUrl);
    // A missing or unreadable width or height is given as 0.
    result.insert(QStringLiteral("width"), infoNumber(*info, L"width"));
    result.insert(QStringLiteral("height"), infoNumber(*info, L"height"));
    result.insert(QStringLiteral("code"), 0);
    LUMO_LOG(kTag, 1) << "getVipPrettyNumInfo: " << tipsUrl;
    return result;
}

QString LumoUtilityApi::getMessageNickColor(qreal uid, bool isPublicMessage) {
    quint32 colour = isPublicMessage ? kPublicNickColour : kPrivateNickColour;
    if (auto window = clientInterface<ILumoChannelWindow>(lumo::service::kChannelService)) {
        // The request gets colour's address as a void*, so any choice must be written during this
        // call, before colourText reads it.
        window->request(0,
                        {kNickColourRequest, QVariant::fromValue<quint64>(lumo::uidFromPage(uid)),
                         QVariant::fromValue(static_cast<void*>(&colour))});
    }
    return colourText(colour);
}

QString LumoUtilityApi::getLumoNumber(qreal uid) {
    auto users = clientInterface<ILumoChannelUserList>(lumo::service::kChannelService);
    if (!users)
        return QString();
    // The page's numeric uid is turned into the client's uid before the lookup, and a missing user
    // gives an empty string.
    comptr<IPropBagWrapper> bag = users->getUserInfo(lumo::uidFromPage(uid));
    if (!bag)
        return QString();
    return QString::number(PropBagReader(bag.get()).getUInt64(nameid::dwLumoId));
}

quint32 LumoUtilityApi::getSubChannelUserCount() {
    auto users = clientInterface<ILumoChannelUserList>(lumo::service::kChannelService);
    auto channel = clientInterface<ILumoChannelInfomation>(lumo::service::kChannelService);
    if (!users || !channel)
        return 0;
    // The count is for the sub-channel the user is in now; it is 0 when either service is missing.
    return users->getUserCount(channel->getSubSid());
}

bool LumoUtilityApi::isAuthGameChannel() {
    auto channel = clientInterface<ILumoChannelInfomation>(lumo::service::kChannelService);
    if (!channel)
        return false;
    comptr<ILumoChannelManager> manager;
    channel->getChannelManager(manager);
    if (!manager)
        return false;
    comptr<IPropBagWrapper> bag;
    manager->getChannelBag(bag, ChannelBagKey{channel->getSid(), 0, 1});
    if (!bag)
        return false;
    PropBagReader reader(bag.get());
    // The bag must hold the authenticated flag and it must be true; a missing flag counts as not
    // authenticated.
    if (!reader.has(nameid::bAuthenticated) || !reader.getBool(nameid::bAuthenticated))
        return false;
    return reader.getByte(nameid::btType) == 0;
}

bool LumoUtilityApi::isVipSignFace(QString faceKey) {
    const QVariant answer =
        gexBus()->directCall(QStringLiteral("ImService"), QStringLiteral("IMessenger"),
                             QStringLiteral("getVipSignaturePixmap"), {faceKey});
    // False when the bus call fails or the answer holds no pixmap.
    return answer.isValid() && !answer.value<QPixmap>().isNull();
}

QString LumoUtilityApi::getFileData(QString smiliesKey) {
    // Without a component root neither face service is asked.
    if (!appComRoot())
        return QString();
    const std::wstring key = smiliesKey.toStdWString();
    if (auto faces = clientInterface<ILumoVipFace>(lumo::service::kVipService)) {
        VipFaceRecord face;
        faces->getFaceRecord(face, key);
        std::string bytes;
        faces->getFaceFileData(bytes, face.file);
        // VIP faces win over game smilies. Only the first non-empty file is returned, as Base64.
        if (!bytes.empty())
            return base64Of(bytes);
    }
    if (auto smilies = clientInterface<ILumoGameSmilies>(lumo::service::kGameSmiliesService)) {
        std::string bytes;
        smilies->getSmileyFileData(bytes, key);
        if (!bytes.empty())
            return base64Of(bytes);
    }
    return QString();
}

QString LumoUtilityApi::getFilterMsg(QString msg) {
    auto filter = clientInterface<ILumoChannelKeywordFilter>(lumo::service::kChannelService);
    if (!filter)
        return msg;
    // With a filter, the answer is whatever the filter writes into out's text, which starts empty.
    KeywordText out{kChatText, std::wstring()};
    filter->filter(L"filter", KeywordText{kChatText, msg.toStdWString()}, out);
    return QString::fromStdWString(out.text);
}

void LumoUtilityApi::queryUsersInfosByWebDb(QVariantList uids, bool isAll, QVariantList props) {
    auto query = clientInterface<ILumoImQueryUserInfo>(lumo::service::kCommonService);
    if (!query)
        return;
    std::vector<uint64_t> ids;
    ids.reserve(size_t(uids.size()));
    for (const QVariant& uid : uids)
        ids.push_back(lumo::uidFromPage(uid));
    std::vector<std::string> names;
    names.reserve(size_t(props.size()));
    for (const QVariant& prop : props)
        names.push_back(lumo::toClientText(prop.toString()));
    // m_identity goes with the query as decimal text and comes back as the reply's context, where
    // _on_userInfoReplied matches it.
    query->queryUsersInfo(ids, isAll, names, std::to_string(m_identity));
}

QString utility_detail::userInfoForPage(const std::string& json) {
    // QString::fromUtf8 takes an int length, so a reply longer than INT_MAX bytes is cut to its
    // first INT_MAX bytes.
    const int size = int(std::min<size_t>(json.size(), size_t(INT_MAX)));
    QString text = QString::fromUtf8(json.data(), size);
    if (!parsesAsJson(json)) {
        // Pairs of backslashes are merged before quotes are unescaped. For example, {\"a\":1}
        // fails to parse and becomes {"a":1}.
        text.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    }
    return text;
}

// Replies for other Utility objects come on the same signal and are left to them. The
// client sends its JSON escaped once more than JSON allows; a reply that already parses
// is passed on as it is, since un-escaping it would break its strings.
void LumoUtilityApi::_on_userInfoReplied(uint32_t res, const std::string& json,
                                         const std::string& context) {
    lumo::guarded("LumoUtilityApi::_on_userInfoReplied", [&] {
        quint32 identity = 0;
        // A context that is not a decimal number is ignored like a mismatched one.
        if (!lumo::parseDecimal(QString::fromStdString(context), identity) ||
            identity != m_identity)
            return;
        // res is passed on unchanged; only the JSON text is converted.
        emit userInfoArrived(res, userInfoForPage(json));
    });
}
