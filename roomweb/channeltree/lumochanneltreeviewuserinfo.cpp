/*
 * Reads one channel tree user row from a member's client record and the run's shared sources, and
 * decides whether the new view must send that row again. UserRowSources gathers the client
 * services, sub-channel rules, font and fallback nick; a view keeps one and begins a run before
 * each window of rows. readShownFields fills the compared fields and takes over display texts from
 * the row read before when their inputs match. readUnshownFields fills the derived marks and the
 * plug-in map. fill reads both passes and reports a change by comparing shown fields with the
 * previous row; refresh reads the shown fields first and, when they match, copies the unshown ones
 * over instead of reading them.
 */
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"

#include <QApplication>
#include <QCoreApplication>
#include <algorithm>

#include "client/channelservice.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/channel/base/variantconvertor.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

namespace {

// The purpose under which the channel window gives a nick colour for the tree.
constexpr int kTreeNickColour = 2;
// VIP levels above this are shown as this.
constexpr uint32_t kTopVipLevel = 9;

// Sets `field` to `value` unless it holds that very text already (the same units in the
// same storage): a row read again into the row it was read into two runs before, as the
// views' two lists of rows take turns, then moves no reference counts.
void putText(QString& field, const QString& value) {
    // A copy of the same QString passes this test and is left alone; an equal text in separate
    // storage is assigned, which shares `value`'s data, so the next run's check matches it.
    if (field.constData() != value.constData() || field.size() != value.size())
        field = value;
}

// Sets `field` to `text`: to `known` (may be null) when it holds the same text, so that a
// text read again unchanged is neither converted nor allocated again.
void readText(QString& field, const wchar_t* text, const QString* known) {
    // Without `known` the text is always converted.
    if (known) {
        const QChar* unit = known->constData();
        const int size = known->size();
        int i = 0;
        // Walks both texts in step and stops at the terminator, at the end of `known`, or at the
        // first unit that differs.
        const wchar_t* c = text;
        // Units above 16 bits are never taken as equal: they are converted instead.
        for (; *c != 0 && i < size && uint32_t(*c) <= 0xFFFFu && unit[i].unicode() == *c;
             ++c, ++i) {
        }
        // Equal only when both texts end together: for known "Ann" and text "Anna" the loop stops
        // at i == 3 with *c == 'a', so the text is converted.
        if (*c == 0 && i == size) {
            putText(field, *known);
            return;
        }
    }
    // fromWCharArray follows the platform's wchar_t width, so a unit above 16 bits becomes a
    // surrogate pair here, which is why the loop above refuses such units.
    field = QString::fromWCharArray(text);
}

}  // namespace

// Both converters build the map through the shared template with their own property list; the two
// lists differ only in how "pid" is typed.
QVariantMap LumoChannelTreeViewUserInfoConvertor::toVariantMap(
    const LumoChannelTreeViewUserInfo& row) {
    return convertToVariantMap<LumoChannelTreeViewUserInfoConvertor>(row);
}

QVariantMap LumoChannelTreeNewViewUserInfoConvertor::toVariantMap(
    const LumoChannelTreeViewUserInfo& row) {
    return convertToVariantMap<LumoChannelTreeNewViewUserInfoConvertor>(row);
}

// Each getter returns its row field; uid and lumoNumber turn 64-bit values into qreal, which holds
// them exactly up to 2^53.
qreal LumoChannelTreeUserFields::uid() const {
    return qreal(m_row.uid);
}

QString LumoChannelTreeUserFields::nickname() const {
    return m_row.nickname;
}

int LumoChannelTreeUserFields::gender() const {
    return m_row.gender;
}

QString LumoChannelTreeUserFields::signature() const {
    return m_row.signature;
}

bool LumoChannelTreeUserFields::bindedPhone() const {
    return m_row.bindedPhone;
}

bool LumoChannelTreeUserFields::vip() const {
    return m_row.vip;
}

quint32 LumoChannelTreeUserFields::vipLevel() const {
    return m_row.vipLevel;
}

bool LumoChannelTreeUserFields::vipFace() const {
    return m_row.vipFace;
}

bool LumoChannelTreeUserFields::superVip() const {
    return m_row.superVip;
}

bool LumoChannelTreeUserFields::annualVip() const {
    return m_row.annualVip;
}

bool LumoChannelTreeUserFields::officialuid() const {
    return m_row.officialuid;
}

bool LumoChannelTreeUserFields::officiallumono() const {
    return m_row.officiallumono;
}

bool LumoChannelTreeUserFields::svip() const {
    return m_row.svip;
}

quint32 LumoChannelTreeUserFields::svipLevel() const {
    return m_row.svipLevel;
}

bool LumoChannelTreeUserFields::superVipName2() const {
    return m_row.superVipName2;
}

quint32 LumoChannelTreeUserFields::sortTipsType() const {
    return m_row.sortTipsType;
}

bool LumoChannelTreeUserFields::canHandle() const {
    return m_row.canHandle;
}

bool LumoChannelTreeUserFields::purpleDiamond() const {
    return m_row.purpleDiamond;
}

qreal LumoChannelTreeUserFields::lumoNumber() const {
    return qreal(m_row.lumoNumber);
}

quint32 LumoChannelTreeUserFields::level() const {
    return m_row.level;
}

quint32 LumoChannelTreeUserFields::rewardsPoint() const {
    return m_row.rewardsPoint;
}

quint32 LumoChannelTreeUserFields::activity() const {
    return m_row.activity;
}

int LumoChannelTreeUserFields::role() const {
    return m_row.role;
}

quint32 LumoChannelTreeUserFields::rewardsPonitInChannel() const {
    return m_row.rewardsPonitInChannel;
}

bool LumoChannelTreeUserFields::enableVoice() const {
    return m_row.enableVoice;
}

bool LumoChannelTreeUserFields::enableText() const {
    return m_row.enableText;
}

QString LumoChannelTreeUserFields::displaySignature() const {
    return m_row.displaySignature;
}

QString LumoChannelTreeUserFields::displayNickname() const {
    return m_row.displayNickname;
}

bool LumoChannelTreeUserFields::speaking() const {
    return m_row.speaking;
}

quint32 LumoChannelTreeUserFields::speakVolume() const {
    return m_row.speakVolume;
}

bool LumoChannelTreeUserFields::ignoreVoice() const {
    return m_row.ignoreVoice;
}

bool LumoChannelTreeUserFields::ignoreText() const {
    return m_row.ignoreText;
}

QString LumoChannelTreeUserFields::nickColor() const {
    return m_row.nickColor;
}

QVariantMap LumoChannelTreeUserFields::strPluginExtent() const {
    return m_row.strPluginExtent;
}

bool LumoChannelTreeUserFields::settled() const {
    return m_row.settled;
}

// A fresh object begins its first run at once, so every service it can find is looked up now.
UserRowSources::UserRowSources() {
    beginRun();
}

void UserRowSources::beginRun() {
    // Each service is looked up only while it is still missing; one that was found is kept across
    // runs.
    if (!users)
        users = channelUserList();
    // The nick colours are made again whenever the window is looked up, so they always refer to
    // the window pointer held now, even a null one.
    if (!window || !m_nickColours) {
        window = getServiceInterface<ILumoChannelWindow>(com_service::getComRoot(),
                                                         lumo::service::kChannelService);
        m_nickColours.emplace(window.get(), kTreeNickColour);
    }
    if (!voice)
        voice = getComService<ILumoChannelVoiceInfo>(lumo::service::kChannelService);
    if (!audio)
        audio = getComService<IChannelAudioLogic>(lumo::service::kChannelService);
    if (!m_channel)
        m_channel = getComService<ILumoChannelInfomation>(lumo::service::kChannelService);
    // Per-run state: the font is taken fresh, and the caches of sub-channels, the official check
    // and the fallback nick are cleared so that this run reads them anew.
    font = QApplication::font();
    m_subChannels.clear();
    m_official = comptr<ILumoCheckOfficialUser>();
    m_officialKnown = false;
    m_fallbackKnown = false;
}

// The first call makes the object, whose constructor begins the run; later calls reuse it and
// begin again, so `kept` is never reset.
UserRowSources& UserRowSources::forRun(std::unique_ptr<UserRowSources>& kept) {
    if (kept)
        kept->beginRun();
    else
        kept = std::make_unique<UserRowSources>();
    return *kept;
}

// A linear search: a sid already seen this run returns its stored rules without asking the client
// again.
const PropBagReader::SubChannelRules& UserRowSources::subChannelRules(uint32_t sid) {
    for (const auto& known : m_subChannels)
        if (known.first == sid)
            return known.second;
    // Without the channel service the rules are made from a null record and stored all the same,
    // so each sid is asked at most once a run. The returned reference lasts only until a new sid
    // is added, since emplace_back may move the elements; callers use it at once.
    m_subChannels.emplace_back(
        sid, PropBagReader::SubChannelRules::of(m_channel ? m_channel->getSubChannelInfo(sid).get()
                                                          : nullptr));
    return m_subChannels.back().second;
}

// Translated at most once per run; beginRun clears the flag, so the next run translates the
// fallback nick again.
const QString& UserRowSources::fallbackNick() {
    if (!m_fallbackKnown) {
        m_fallbackNick = QCoreApplication::translate("LumoChannelTreeViewUserInfo", "Lumo_User");
        m_fallbackKnown = true;
    }
    return m_fallbackNick;
}

// m_officialKnown records the lookup even when it found nothing, so a missing service is asked
// once per run rather than once per row.
ILumoCheckOfficialUser* UserRowSources::official() {
    if (!m_officialKnown) {
        m_official = officialUserService();
        m_officialKnown = true;
    }
    return m_official.get();
}

// A null record gives no row; otherwise every field is read with sources made just for this call.
std::unique_ptr<LumoChannelTreeViewUserInfo> buildTreeViewUserInfo(IPropBagWrapper* bag) {
    if (!bag)
        return nullptr;
    auto row = std::make_unique<LumoChannelTreeViewUserInfo>();
    readTreeViewUserInfo(bag, *row);
    return row;
}

void readTreeViewUserInfo(IPropBagWrapper* bag, LumoChannelTreeViewUserInfo& row) {
    // Sources for this one row: the services are looked up and the font is read on each call, and
    // there is no earlier row to take texts from.
    UserRowSources sources;
    readTreeViewUserInfo(bag, row, sources, nullptr);
}

namespace {

// The fields a row is compared on, with the display texts made from them, and the record.
void readShownFields(const comptr<IPropBagWrapper>& bag, LumoChannelTreeViewUserInfo& row,
                     UserRowSources& sources, const LumoChannelTreeViewUserInfo* before) {
    PropBagReader user(bag.get());
    row.uid = user.getUInt64(nameid::dwUid);
    // pid is read once and serves both as the row's sub-channel and as the key for its speaking
    // and typing rules.
    const uint32_t pid = user.getUInt32(nameid::dwPid);
    row.pid = pid;
    readText(row.nickname, user.nickname(), before ? &before->nickname : nullptr);
    row.gender = user.getByte(nameid::btSex);
    readText(row.signature, user.signature(), before ? &before->signature : nullptr);
    row.bindedPhone = user.getBool(nameid::bIsBindMobile);
    row.vip = user.getBool(nameid::bIsVip);
    // Capped at kTopVipLevel: a record level of 12 is stored as 9, while 5 stays 5.
    row.vipLevel = std::min<uint32_t>(user.getByte(nameid::btVipLevel), kTopVipLevel);
    row.vipFace = user.getBool(nameid::bVipFace);
    row.superVip = user.getBool(nameid::bSuperVipName);
    row.purpleDiamond = user.getBool(nameid::bPurpleDiamond);
    row.lumoNumber = user.getUInt64(nameid::dwLumoId);
    row.level = static_cast<uint32_t>(user.userLevel());
    row.rewardsPoint = user.getUInt32(nameid::dwUinfoJifen);
    row.activity = user.getUInt32(nameid::dwActive);
    row.role = static_cast<int>(user.getUInt32(nameid::dwRole));
    row.rewardsPonitInChannel = user.getUInt32(nameid::dwSmemberJifen);
    // Who may speak and type: the user's own flags, then its sub-channel's rules by role,
    // each field read once.
    row.ignoreVoice = user.getBool(nameid::bIsIgnoreVoice);
    row.ignoreText = user.getBool(nameid::bIsIgnoreText);
    // Short-circuits, so a user who ignores voice never reaches the sub-channel lookup; with
    // ignoreVoice false, bIsVoiceDisable false and rules allowing the role, enableVoice is true.
    row.enableVoice = !row.ignoreVoice && !user.getBool(nameid::bIsVoiceDisable) &&
                      sources.subChannelRules(pid).allowVoice(row.role);
    row.enableText = !row.ignoreText && !user.getBool(nameid::bIsTextDisable) &&
                     sources.subChannelRules(pid).allowText(row.role);
    // Reuse needs an equal signature without '[', because a bracketed tag's picture is asked of
    // the client every time; otherwise the display text is made anew from the record's raw
    // signature.
    if (before && before->signature == row.signature && !row.signature.contains(QLatin1Char('['))) {
        putText(row.displaySignature, before->displaySignature);
    } else {
        row.displaySignature = ::displaySignature(user.signature());
    }
    // The display nick is reused only when the nick and font are unchanged and, for a nick that
    // showed nothing, the fallback is still the same translation.
    if (before && before->nickname == row.nickname && before->nickFont == sources.font &&
        (!before->nickBlank || before->nickFallback == sources.fallbackNick())) {
        putText(row.displayNickname, before->displayNickname);
        row.nickBlank = before->nickBlank;
        putText(row.nickFallback, before->nickFallback);
    } else {
        // As displayNickname makes it, the fallback asked for only when the nick shows
        // nothing.
        QString shown = ::displayNickname(user.nickname(), QString(), sources.font);
        row.nickBlank = nickShowsNothing(shown, sources.font);
        row.nickFallback = row.nickBlank ? sources.fallbackNick() : QString();
        // The isEmpty check also covers a translation that came back empty, in which case the
        // measured text is kept.
        if (!row.nickFallback.isEmpty())
            shown = row.nickFallback;
        row.displayNickname = shown;
    }
    // Assigned only when different, so a row that is read again keeps its font object.
    if (!(row.nickFont == sources.font))
        row.nickFont = sources.font;
    // Speaking state and volume are always read from the voice and audio services and are never
    // taken from `before`.
    row.speaking = isUserSpeaking(sources.voice.get(), row.uid);
    row.speakVolume = userSpeakerVolume(sources.audio.get(), bag);
    // The previous colour text is offered, and putText leaves the field alone when that very
    // string comes back.
    putText(row.nickColor,
            sources.nickColours().of(row.uid, before ? &before->nickColor : nullptr));
    row.settled = user.getBool(nameid::bIsSettle);
    // The row keeps its record; it is reassigned only for a different record, so rereading the
    // same one moves no reference count.
    if (row.bag.get() != bag.get())
        row.bag = bag;
}

// The marks derived from the record and the plug-in map: sent with a row, never compared.
void readUnshownFields(const comptr<IPropBagWrapper>& bag, LumoChannelTreeViewUserInfo& row,
                       UserRowSources& sources) {
    // The official check is asked for only here, so a run that reads no unshown fields never looks
    // it up.
    ILumoCheckOfficialUser* official = sources.official();
    row.annualVip = isAnnualVip(bag);
    row.officialuid = isOfficialUid(official, row.uid);
    row.officiallumono = isOfficialLumoNumber(official, bag);
    row.svip = isSvip(bag);
    row.svipLevel = svipLevel(bag);
    row.superVipName2 = isSuperVipName2(bag);
    row.sortTipsType = sortTipsType(bag);
    row.canHandle = userCanHandle(official, row.uid, bag);
    row.strPluginExtent = userPluginExtentMap(bag.get());
}

// Copies exactly the fields readUnshownFields writes; a field added there must be added here too,
// or an unchanged row in refresh keeps whatever that field held before.
void takeUnshownFields(const LumoChannelTreeViewUserInfo& from, LumoChannelTreeViewUserInfo& row) {
    row.annualVip = from.annualVip;
    row.officialuid = from.officialuid;
    row.officiallumono = from.officiallumono;
    row.svip = from.svip;
    row.svipLevel = from.svipLevel;
    row.superVipName2 = from.superVipName2;
    row.sortTipsType = from.sortTipsType;
    row.canHandle = from.canHandle;
    row.strPluginExtent = from.strPluginExtent;
}

}  // namespace

void readTreeViewUserInfo(IPropBagWrapper* bag, LumoChannelTreeViewUserInfo& row,
                          UserRowSources& sources, const LumoChannelTreeViewUserInfo* before) {
    // Wraps the raw record once, so both passes share the same comptr and readShownFields can
    // store it in the row.
    const comptr<IPropBagWrapper> held(bag);
    readShownFields(held, row, sources, before);
    readUnshownFields(held, row, sources);
}

namespace {

// The fields whose change a page is sent; the marks derived from the record (annual VIP,
// official, SVIP, sort tips, handling) and the plug-in map are left out.
bool sameShownFields(const LumoChannelTreeViewUserInfo& a, const LumoChannelTreeViewUserInfo& b) {
    // Must list every field readShownFields writes that pages show; a field left out here can
    // change without the new view sending it. bag, nickFont, nickBlank and nickFallback are not
    // compared.
    return a.uid == b.uid && a.pid == b.pid && a.nickname == b.nickname && a.gender == b.gender &&
           a.signature == b.signature && a.bindedPhone == b.bindedPhone && a.vip == b.vip &&
           a.vipLevel == b.vipLevel && a.vipFace == b.vipFace && a.superVip == b.superVip &&
           a.purpleDiamond == b.purpleDiamond && a.lumoNumber == b.lumoNumber &&
           a.level == b.level && a.rewardsPoint == b.rewardsPoint && a.activity == b.activity &&
           a.role == b.role && a.rewardsPonitInChannel == b.rewardsPonitInChannel &&
           a.enableVoice == b.enableVoice && a.enableText == b.enableText &&
           a.displaySignature == b.displaySignature && a.displayNickname == b.displayNickname &&
           a.speaking == b.speaking && a.speakVolume == b.speakVolume &&
           a.ignoreVoice == b.ignoreVoice && a.ignoreText == b.ignoreText &&
           a.nickColor == b.nickColor && a.settled == b.settled;
}

// The member's record from the run's user list; without it the row is emptied but for its
// uid, so that a list of rows keeps its order by uid.
comptr<IPropBagWrapper> recordOf(UID_T uid, LumoChannelTreeNewViewUserInfo& row,
                                 UserRowSources& sources) {
    // A run without the user list treats every uid as missing.
    ILumoChannelUserList* users = sources.users.get();
    comptr<IPropBagWrapper> bag = users ? users->getUserInfo(uid) : comptr<IPropBagWrapper>();
    // The row is reset to defaults before its uid is set, so no field of an earlier user survives
    // in it.
    if (!bag) {
        row = LumoChannelTreeNewViewUserInfo();
        row.uid = uid;
    }
    return bag;
}

}  // namespace

bool LumoChannelTreeNewViewUserInfo::fill(UID_T uid, LumoChannelTreeNewViewUserInfo& row,
                                          const LumoChannelTreeNewViewUserInfo* previous) {
    // Sources for a single call: the services are looked up afresh each time.
    UserRowSources sources;
    return fill(uid, row, previous, sources);
}

bool LumoChannelTreeNewViewUserInfo::fill(UID_T uid, LumoChannelTreeNewViewUserInfo& row,
                                          const LumoChannelTreeNewViewUserInfo* previous,
                                          UserRowSources& sources) {
    // When recordOf returns null it has already cleared `row`, and nothing is reported.
    const comptr<IPropBagWrapper> bag = recordOf(uid, row, sources);
    if (!bag)
        return false;
    readTreeViewUserInfo(bag.get(), row, sources, previous);
    // True without a previous row; otherwise true only when a compared field differs. A previous
    // row of another user differs in uid, so it always counts as changed.
    return !previous || !sameShownFields(row, *previous);
}

bool LumoChannelTreeNewViewUserInfo::refresh(UID_T uid, LumoChannelTreeNewViewUserInfo& row,
                                             const LumoChannelTreeNewViewUserInfo* previous,
                                             UserRowSources& sources) {
    const comptr<IPropBagWrapper> bag = recordOf(uid, row, sources);
    if (!bag)
        return false;
    // The shown fields are read first, so the comparison can decide whether the unshown marks need
    // reading at all.
    readShownFields(bag, row, sources, previous);
    if (previous && sameShownFields(row, *previous)) {
        // When unchanged, the unshown fields are copied from `previous` rather than read, and the
        // row is not reported.
        takeUnshownFields(*previous, row);
        return false;
    }
    // When changed, the marks and the plug-in map are read fresh, as fill would read them.
    readUnshownFields(bag, row, sources);
    return true;
}
