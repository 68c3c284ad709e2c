#include "roomweb/channel/base/userdisplay.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QRegExp>
#include <QVariant>
#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "client/channelwindow.h"
#include "gexfw/bus.h"
#include "gexfw/textutils.h"
#include "roomweb/core/displaynamefilter.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

namespace {

// A member without a record is heard at full volume.
constexpr uint32_t kVolumeWithoutRecord = 100;
// The channel window's request code for a nick colour.
constexpr int kNickColourRequest = 0;
// Opaque black, what a nick is drawn in unless the window says otherwise.
constexpr uint32_t kDefaultNickColour = 0xFF000000u;
// The sort-tips types that the VIP levels 8 and 9 (and above) stand for.
constexpr uint8_t kVipLevel8SortTips = 6;
constexpr uint8_t kVipLevel9SortTips = 7;
// The annual subscription's value of "dwVipChannelTop".
constexpr uint32_t kAnnualVipChannelTop = 2;

// Runs `act` with the channel's user list (as the permission checker hands it out) and
// the member's record; nothing without either.
template <typename Act>
void withMemberRecord(uint64_t uid, Act act) {
    comptr<ILumoChannelUserList> list = rulerUserList();
    comptr<IPropBagWrapper> bag = list ? list->getUserInfo(uid) : comptr<IPropBagWrapper>();
    if (bag)
        act(list.get(), bag);
}

}  // namespace

// ---- Names ----

QString displayNickname(const wchar_t* nick, const QString& fallback) {
    return displayNickname(nick, fallback, QApplication::font());
}

QString displayNickname(const wchar_t* nick, const QString& fallback, const QFont& font) {
    QString text = QString::fromWCharArray(nick ? nick : L"");
    const DisplayNameFilter& filter = DisplayNameFilter::instance();
    if (filter.needsFiltering(text))
        filter.filter(text);
    if (!fallback.isEmpty() && nickShowsNothing(text, font))
        return fallback;
    return text;
}

bool nickShowsNothing(const QString& text, const QFont& font) {
    return text.isEmpty() || textWidth(text, font) == 0.0;
}

QString displaySignature(const wchar_t* signature) {
    QString text = QString::fromWCharArray(signature ? signature : L"");
    if (!text.isEmpty())
        text = gextextutils::formatName(text);
    // Without a bracket there is no tag: the text is the result (an empty one as null).
    if (!text.contains(QLatin1Char('[')))
        return text.isEmpty() ? QString() : text;
    QRegExp tag(QStringLiteral("\\[\\w{1,3}\\]"), Qt::CaseSensitive, QRegExp::RegExp);
    tag.setMinimal(true);
    QString result;
    int from = 0;
    for (int at = tag.indexIn(text, from); at != -1; at = tag.indexIn(text, from)) {
        result += text.midRef(from, at - from);
        const QString matched = tag.cap(0);
        const QVariant picture =
            gexBus()->directCall(QStringLiteral("ImService"), QStringLiteral("IMessenger"),
                                 QStringLiteral("getVipSignaturePixmap"), {matched});
        if (picture.value<QImage>().isNull())
            result += matched;
        from = at + tag.matchedLength();
    }
    if (from < text.size())
        result += text.midRef(from);
    return result;
}

double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

// ---- Marks of member rows ----
//
// The marks read the record through the caller's reference: the tree views ask them of
// every row they read, and a reference of their own would be taken and dropped each time.

bool userCanHandle(uint64_t uid, const comptr<IPropBagWrapper>& bag) {
    return userCanHandle(officialUserService().get(), uid, bag);
}

bool userCanHandle(ILumoCheckOfficialUser* official, uint64_t uid,
                   const comptr<IPropBagWrapper>& bag) {
    if (isOfficialUid(official, uid) || bag->getBool(nameid::bIsVip) != 0 ||
        bag->getBool(nameid::bSuperVipName) != 0)
        return true;
    const uint8_t tips = sortTipsType(bag);
    return (tips >= 2 && tips <= 5) || isSvip(bag) || isOfficialLumoNumber(official, bag);
}

uint8_t sortTipsType(const comptr<IPropBagWrapper>& bag) {
    const uint8_t vipLevel = bag->getByte(nameid::btVipLevel);
    if (vipLevel >= 9)
        return kVipLevel9SortTips;
    if (vipLevel == 8)
        return kVipLevel8SortTips;
    return static_cast<uint8_t>(bag->getUInt32(nameid::dwSortTipsType) & 0xFF);
}

bool isAnnualVip(const comptr<IPropBagWrapper>& bag) {
    return bag->getUInt32(nameid::dwVipChannelTop) == kAnnualVipChannelTop;
}

bool isSuperVipName2(const comptr<IPropBagWrapper>& bag) {
    return bag->getBool(nameid::bSuperVipName2) != 0;
}

bool isSvip(const comptr<IPropBagWrapper>& bag) {
    return svipLevel(bag) != 0;
}

uint32_t svipLevel(const comptr<IPropBagWrapper>& bag) {
    return bag->getUInt32(nameid::dwBrilliantVipGrade);
}

bool isOfficialUid(uint64_t uid, const comptr<IPropBagWrapper>&) {
    return isOfficialUid(officialUserService().get(), uid);
}

bool isOfficialUid(ILumoCheckOfficialUser* official, uint64_t uid) {
    return official && official->isOfficialUid(uid);
}

bool isOfficialLumoNumber(const comptr<IPropBagWrapper>& bag) {
    return isOfficialLumoNumber(officialUserService().get(), bag);
}

bool isOfficialLumoNumber(ILumoCheckOfficialUser* official, const comptr<IPropBagWrapper>& bag) {
    if (!official)
        return false;
    uint64_t number = 0;
    if (bag->has(nameid::dwVipLiangNumber) != 0)
        number = bag->getUInt32(nameid::dwVipLiangNumber);
    if (number == 0)
        number = bag->getUInt64(nameid::dwLumoId);
    return official->isOfficialNumber(number);
}

comptr<ILumoCheckOfficialUser> officialUserService() {
    return getServiceInterface<ILumoCheckOfficialUser>(com_service::getComRoot(),
                                                       lumo::service::kCommonService);
}

int levelIconIndex(uint32_t level) {
    if (level == 0)
        return -1;
    int digits = 1;
    uint32_t first = level;
    for (; first >= 4; first /= 4)
        ++digits;
    return 3 * digits + static_cast<int>(first) - 4;
}

uint32_t requestNickColour(ILumoChannelWindow* window, uint64_t uid, int purpose, uint32_t colour) {
    return NickColours(window, purpose).value(uid, colour);
}

QString userNickColor(uint64_t uid, int purpose) {
    comptr<ILumoChannelWindow> window = getServiceInterface<ILumoChannelWindow>(
        com_service::getComRoot(), lumo::service::kChannelService);
    return userNickColor(window.get(), uid, purpose);
}

QString userNickColor(ILumoChannelWindow* window, uint64_t uid, int purpose) {
    return NickColours(window, purpose).of(uid);
}

NickColours::NickColours(ILumoChannelWindow* window, int purpose)
    : m_window(window),
      m_args{purpose, QVariant::fromValue<quint64>(0),
             QVariant::fromValue(static_cast<void*>(&m_colour))} {}

uint32_t NickColours::value(uint64_t uid, uint32_t untouched) {
    m_colour = untouched;
    if (m_window) {
        // The window writes the colour through the address during the call.
        m_args[1] = QVariant::fromValue<quint64>(uid);
        m_window->request(kNickColourRequest, m_args);
    }
    return m_colour;
}

QString NickColours::of(uint64_t uid) {
    return of(uid, nullptr);
}

QString NickColours::of(uint64_t uid, const QString* known) {
    uint32_t colour = value(uid, kDefaultNickColour);
    // "#rrggbb" in lower case.
    static const char kHex[] = "0123456789abcdef";
    QChar text[7] = {QLatin1Char('#')};
    for (int i = 6; i > 0; --i, colour >>= 4)
        text[i] = QLatin1Char(kHex[colour & 0xFu]);
    if (known && known->size() == 7 && std::equal(text, text + 7, known->constData()))
        return *known;
    return QString(text, 7);
}

// ---- Voice ----

bool isUserSpeaking(uint64_t uid) {
    return isUserSpeaking(
        getComService<ILumoChannelVoiceInfo>(lumo::service::kChannelService).get(), uid);
}

bool isUserSpeaking(ILumoChannelVoiceInfo* voice, uint64_t uid) {
    return voice && voice->isUserSpeaking(uid);
}

comptr<ILumoChannelUserList> rulerUserList() {
    comptr<ILumoChannelUserList> list;
    queryInterface(getComService<ILumoChannelRulerChecker>(lumo::service::kChannelService), list);
    return list;
}

uint32_t userSpeakerVolume(const comptr<IPropBagWrapper>& bag) {
    // The audio settings are looked up only for a member without a volume of its own.
    comptr<IChannelAudioLogic> audio;
    if (!bag->hasSideValue(nameid::bIsIgnoreVoice))
        audio = getComService<IChannelAudioLogic>(lumo::service::kChannelService);
    return userSpeakerVolume(audio.get(), bag);
}

uint32_t userSpeakerVolume(IChannelAudioLogic* audio, const comptr<IPropBagWrapper>& bag) {
    // The member's volume is kept beside the ignore-voice flag, under the same name id.
    if (bag->hasSideValue(nameid::bIsIgnoreVoice))
        return bag->getSideValue(nameid::bIsIgnoreVoice);
    if (!audio)
        return 0;
    // A fraction such as 0.29 is a little less than itself in binary, so times 100 it
    // would truncate to one less than the percent it stands for.
    const double volume = std::floor(audio->audioSetting().defaultVolume * 100 + 1e-9);
    // Only a value the result can hold is converted; the rest would be undefined.
    if (!(volume > 0))
        return 0;
    if (volume >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(volume);
}

uint32_t userSpeakerVolumeByUid(uint64_t uid) {
    uint32_t volume = kVolumeWithoutRecord;
    withMemberRecord(uid, [&](ILumoChannelUserList*, const comptr<IPropBagWrapper>& bag) {
        volume = userSpeakerVolume(bag);
    });
    return volume;
}

void setUserSpeakerVolume(uint64_t uid, uint32_t volume) {
    withMemberRecord(uid, [&](ILumoChannelUserList* list, const comptr<IPropBagWrapper>& bag) {
        bag->setSideValue(nameid::bIsIgnoreVoice, volume);
        list->setUserSpeakerVolume(uid, volume);
    });
}

void toggleUserVoiceIgnore(uint64_t uid) {
    withMemberRecord(uid, [&](ILumoChannelUserList* list, const comptr<IPropBagWrapper>& bag) {
        list->setIgnoreVoice(uid, !PropBagReader(bag.get()).getBool(nameid::bIsIgnoreVoice));
    });
}
