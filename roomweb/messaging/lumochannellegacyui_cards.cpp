// The legacy UI's cards, dialogs and speaker volumes.
#include <QSet>
#include <QWidget>

#include "client/channelwindow.h"
#include "client/propbag.h"
#include "gexfw/framewindow.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/core/screenareas.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/settingwriters.h"
#include "roomweb/host/sigslothelpers.h"
#include "roomweb/messaging/legacyuiformats.h"
#include "roomweb/messaging/lumochannellegacyui.h"

namespace {

// Roles above this see every user's card.
constexpr int kCardForAnyoneRole = 100;
// setSpeakerVolume drops any volume above this without a call: 200 is set, while 201 leaves the
// volume as it was.
constexpr uint32_t kMaxSpeakerVolume = 200;
// The anchor of the guild card: a plain frame without parent.
constexpr int kAnchorFrameFlags = 0x1F;
// Codes the channel window takes to choose a dialog, a sub-window or a validation; kShareWindow
// and kValidateChannelCode are both 7 but go to different calls, so they do not clash.
constexpr int kInformUserDialog = 6;
constexpr int kInformChatDialog = 8;
constexpr int kFavouritesWindow = 2;
constexpr int kShareWindow = 7;
constexpr int kValidateChannelCode = 7;

// The info bag takes each setting as text, so flags go in as the words "true" and "false".
QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The record as the card expects it before the user's values are in.
MiniCardItemData newMiniCardItem(uint64_t uid) {
    MiniCardItemData item;
    item.uid = uid;
    // These three fields keep their start values: the user's values filled in later by
    // _showMiniCard never touch them.
    item.value28 = 2;
    item.value40 = -1;
    item.value52 = -1;
    return item;
}

// The window is moved so its top-left corner sits at the cursor before it is shown.
void showAtCursor(GexFrameWindow* window) {
    window->move(lumo::cursorPosition());
    window->show();
}

}  // namespace

// ---- Mini card ----

// My own card always opens; another user's when the page says the user's role shows it,
// when my role does, or when the channel does not keep its members from strangers' cards.
void LumoChannelLegacyUI::showMiniCard(qreal uid, uint sid, uint userRole, QString,
                                       QVariantMap rc) {
    // The page hands the uid over as a qreal; lumo::uidFromPage turns it back into the 64-bit id
    // used by the user list and the card.
    const uint64_t user = lumo::uidFromPage(uid);
    const uint64_t me = currentMyUid();
    // The checks run only for a stranger whose page role and whose own role in the current
    // sub-channel are both at most 100; e.g. a page role of 150 skips them and the card opens,
    // while roles 100 and 50 send it through the user-list and ruler checks.
    if (user != me && userRole <= uint(kCardForAnyoneRole) &&
        userRoleInChannel(me, currentSubSid()) <= kCardForAnyoneRole) {
        comptr<ILumoChannelUserList> users = channelUserList();
        comptr<ILumoChannelRulerChecker> ruler = getServiceInterface<ILumoChannelRulerChecker>(
            comRoot(), lumo::service::kChannelService);
        // Any missing piece refuses the card: no user list, a user not in it, no ruler checker, or
        // a ruler that limits seeing and adding friends between the page's sid and the current
        // channel.
        if (!users || !users->getUserInfo(user) || !ruler ||
            ruler->isLimitSeeAndAddFriend(sid, currentSid()))
            return;
    }
    comptr<ILumoChannelWindow> window = _channelWindow();
    GexFrameWindow* frame = window ? window->getChannelFrameWindow() : nullptr;
    // Without the channel frame the origin (0, 0) stands in for its top-left, and miniCardRect
    // places the page's rect from there.
    const QPoint frameTopLeft = frame ? frame->realFrameGeometry().topLeft() : QPoint();
    _showMiniCard(user, lumo::legacyui::miniCardRect(frameTopLeft, rc));
}

// The record and the bag live for the call only: the card reads them while it shows.
void LumoChannelLegacyUI::_showMiniCard(uint64_t uid, const QRect& rect) {
    comptr<ILumoMiniCard> card =
        getServiceInterface<ILumoMiniCard>(comRoot(), lumo::service::kCommonService);
    // Without the mini-card service nothing is shown and nothing is reported back.
    if (!card)
        return;
    comptr<IPropBagWriter> bag;
    coCreateInstance(lumo::service::kUidPropBag, nullptr, bag);
    MiniCardItemData item = newMiniCardItem(uid);
    comptr<ILumoChannelUserList> users = channelUserList();
    comptr<IPropBagWrapper> userBag = users ? users->getUserInfo(uid) : comptr<IPropBagWrapper>();
    // A user missing from the list still gets a card, with only the uid, the start values and no
    // entries in the bag.
    if (userBag) {
        const PropBagReader user(userBag.get());
        item.nickname = QString::fromWCharArray(user.nickname());
        item.signature = QString::fromWCharArray(user.signature());
        // Visitors get the placeholder texts only for fields the bag left empty; a visitor with a
        // nickname keeps it.
        if (user.isAnonymousUid()) {
            if (item.nickname.isEmpty())
                item.nickname = tr("Lumo_Visitor");
            if (item.signature.isEmpty())
                item.signature = tr("Enjoy Lumo!");
        }
        item.lumoId = QString::number(user.getUInt64(nameid::dwLumoId));
        item.isVip = user.getBool(nameid::bIsVip) ? 1 : 0;
        item.vipLevel = user.getByte(nameid::btVipLevel);
        // Only a stored value of exactly 2 sets the channel-top flag; VIP is reduced to 0 or 1.
        item.vipChannelTop = user.getUInt32(nameid::dwVipChannelTop) == 2 ? 1 : 0;
        // Only sex byte 1 gives "male"; 0 and every other value give "female".
        item.gender =
            user.getByte(nameid::btSex) == 1 ? QStringLiteral("male") : QStringLiteral("female");
        // The bag's entries keep the client's own setting names, which the card reads by these
        // keys.
        writeSettingText(bag, L"dwUinfoLevel", QString::number(user.userLevel()));
        writeSettingText(bag, L"dwUinfoJifen",
                         QString::number(user.getUInt32(nameid::dwUinfoJifen)));
        writeSettingText(bag, L"dwRole", lumo::legacyui::roleName(user.getUInt32(nameid::dwRole)));
        writeSettingText(bag, L"bIsSettle", boolText(user.getBool(nameid::bIsSettle)));
        writeSettingText(bag, L"dwSmemberJifen",
                         QString::number(user.getUInt32(nameid::dwSmemberJifen)));
        writeSettingText(bag, L"bIsEnableTextInChannel", boolText(user.isEnableTextInChannel()));
        writeSettingText(bag, L"bInableVoiceInChannel", boolText(user.isEnableVoiceInChannel()));
        writeSettingText(bag, L"bIsAnonymousUser", boolText(user.isAnonymousUid()));
    }
    // The record and the bag cross as raw pointers, the bag's as a 64-bit integer; no window
    // handle or widget is attached, so the geometry alone places the card.
    const QVariantMap params{
        {QStringLiteral("AttachHwnd"), QVariant::fromValue<quint64>(0)},
        {QStringLiteral("AttachWidget"), QVariant::fromValue<void*>(nullptr)},
        {QStringLiteral("WidgetGeometry"), rect},
        {QStringLiteral("ItemDataUid"), QVariant::fromValue<quint64>(uid)},
        {QStringLiteral("From"), 5},
        {QStringLiteral("ShowPolicy"), 65539},
        {QStringLiteral("ItemData"), QVariant::fromValue<void*>(&item)},
        {QStringLiteral("InfoPropbag"),
         QVariant::fromValue<quint64>(reinterpret_cast<quintptr>(bag.get()))},
    };
    card->show(params, 0);
}

// ---- Guild card ----

bool LumoChannelLegacyUI::showGuildInfoCard() {
    comptr<ILumoGuildInfoCard> card =
        getServiceInterface<ILumoGuildInfoCard>(comRoot(), lumo::service::kPluginService);
    if (!card)
        return false;
    // The card's link requests come back through _onGuildJumpToUrl and go on to the page.
    sigslotConnect(card->jumpToUrl(), this, &LumoChannelLegacyUI::_onGuildJumpToUrl);
    // A new anchor replaces the previous one, which the unique_ptr deletes.
    m_guildAnchor = std::make_unique<GexFrameWindow>(nullptr, kAnchorFrameFlags);
    m_guildAnchor->move(lumo::cursorPosition());
    // The card gets an empty rect and the anchor at the cursor, for the current channel.
    card->show(currentSid(), QRect(0, 0, 0, 0), m_guildAnchor.get(), 1);
    return true;
}

bool LumoChannelLegacyUI::closeGuildInfoCard() {
    comptr<ILumoGuildInfoCard> card =
        getServiceInterface<ILumoGuildInfoCard>(comRoot(), lumo::service::kPluginService);
    if (card)
        card->close();
    // The anchor is dropped even when the service is gone; the result says only whether the card
    // service was found.
    m_guildAnchor.reset();
    return card.get() != nullptr;
}

void LumoChannelLegacyUI::_onGuildJumpToUrl(QString tag, QString url) {
    emit jumpToGuildUrlArrived(tag, url);
}

// ---- Reports and inform views ----

bool LumoChannelLegacyUI::showReportContext(QVariantList uids) {
    comptr<ILumoVideoRegulatory> regulatory =
        getServiceInterface<ILumoVideoRegulatory>(comRoot(), lumo::service::kChannelService);
    if (!regulatory)
        return false;
    // Every page uid is converted; the report view gets app id 0 and the list in page order.
    QList<quint64> list;
    for (const QVariant& uid : uids)
        list.append(lumo::uidFromPage(uid));
    regulatory->showReportView(0, 0, 0, list);
    return true;
}

void LumoChannelLegacyUI::showReportContextEx(uint appId, QVariantList uids) {
    comptr<ILumoVideoRegulatory> regulatory =
        getServiceInterface<ILumoVideoRegulatory>(comRoot(), lumo::service::kChannelService);
    if (!regulatory)
        return;
    comptr<ILumoChannelVoiceInfo> voice =
        getServiceInterface<ILumoChannelVoiceInfo>(comRoot(), lumo::service::kChannelService);
    QList<quint64> list;
    QSet<quint64> listed;
    // Keeps each uid once, at its first place; e.g. speaking users [5, 7] and page uids [7, 9]
    // give [5, 7, 9].
    const auto append = [&](quint64 uid) {
        if (!listed.contains(uid)) {
            listed.insert(uid);
            list.append(uid);
        }
    };
    // Speaking users come first; without the voice service only the page's uids are listed.
    for (quint64 uid : voice ? voice->speakingUsers() : QList<uint64_t>())
        append(uid);
    for (const QVariant& uid : uids)
        append(lumo::uidFromPage(uid));
    regulatory->showReportView(appId, 0, 0, list);
}

void LumoChannelLegacyUI::showInformUserView(qreal uid, QVariantMap infos) {
    comptr<ILumoChannelWindow> window = _channelWindow();
    if (!window)
        return;
    // Any "uid" the page sent is replaced by the converted 64-bit id.
    infos.insert(QStringLiteral("uid"), QVariant::fromValue<quint64>(lumo::uidFromPage(uid)));
    window->showDialog(kInformUserDialog, infos);
}

void LumoChannelLegacyUI::showInformChannelChat(QVariantMap infos) {
    if (comptr<ILumoChannelWindow> window = _channelWindow())
        window->showDialog(kInformChatDialog, infos);
}

// ---- Other dialogs ----

bool LumoChannelLegacyUI::showFavorContextMenu() {
    comptr<ILumoChannelWindow> window = _channelWindow();
    // False when there is no channel window or it makes no favourites window.
    GexFrameWindow* favourites = window ? window->createSubWindow(kFavouritesWindow, {}) : nullptr;
    if (!favourites)
        return false;
    showAtCursor(favourites);
    return true;
}

bool LumoChannelLegacyUI::showShareContext() {
    comptr<ILumoChannelWindow> window = _channelWindow();
    GexFrameWindow* share = window ? window->createSubWindow(kShareWindow, {}) : nullptr;
    if (!share)
        return false;
    // Called by meta-method name: if the share window has no such method, invokeMethod just
    // returns false and the window still opens.
    QMetaObject::invokeMethod(share, "requestQRPara");
    share->setWindowTitle(QStringLiteral("Share Channel"));
    showAtCursor(share);
    return true;
}

bool LumoChannelLegacyUI::showSearchContext() {
    // The search widget is only shown here, never created; without it the call returns false.
    if (!m_searchWidget)
        return false;
    m_searchWidget->show();
    return true;
}

bool LumoChannelLegacyUI::showValidateCodeDlg() {
    comptr<ILumoChannelWindow> window = _channelWindow();
    // False without the channel window; otherwise the validation dialog's own result.
    return window && window->showValidateDialog(kValidateChannelCode, QVariantMap(), QVariantMap());
}

void LumoChannelLegacyUI::showSpeakedUsersView() {
    if (comptr<ILumoChannelVoiceInfo> voice =
            getComService<ILumoChannelVoiceInfo>(lumo::service::kChannelService))
        voice->showSpokenUsersView();
}

// ---- Speaker volumes ----

quint32 LumoChannelLegacyUI::getSpeakerVolume(qreal uid) {
    return userSpeakerVolumeByUid(lumo::uidFromPage(uid));
}

void LumoChannelLegacyUI::setSpeakerVolume(qreal uid, quint32 volume) {
    // Volumes 0 to 200 are passed on; larger ones are ignored.
    if (volume <= kMaxSpeakerVolume)
        setUserSpeakerVolume(lumo::uidFromPage(uid), volume);
}
