// The legacy UI object: construction, the channel connections, the menus and the slots
// that only pass a notice on. Frames and pictures are in lumochannellegacyui_frames.cpp,
// cards and dialogs in lumochannellegacyui_cards.cpp.
#include "roomweb/messaging/lumochannellegacyui.h"

#include <QMetaType>

#include "client/channelwindow.h"
#include "gexfw/bus.h"
#include "gexfw/framewindow.h"
#include "gexfw/menu.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/messaging/diversionrequests.h"
#include "roomweb/messaging/legacyuiformats.h"

namespace {

// Tag for the menu-factory log lines.
const char kMenuTag[] = "Menu";

}  // namespace

LumoChannelLegacyUI::LumoChannelLegacyUI(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "LegacyUI", Reach::DeclaredProperty),
      m_diversion(std::make_unique<DiversionRequests>()) {
    // The metatype is registered by name so the QSharedPointer of a menu can travel through
    // sigCreateMenu and through meta-object calls from pages.
    qRegisterMetaType<QSharedPointer<LumoChannelLegacyMenu>>(
        "QSharedPointer<LumoChannelLegacyMenu>");
    startWhenJoined();
}

LumoChannelLegacyUI::~LumoChannelLegacyUI() = default;

comptr<ILumoChannelWindow> LumoChannelLegacyUI::_channelWindow() const {
    // Both service getters look up the same service name through comRoot() on every call, so each
    // gives null while that service is missing.
    return getServiceInterface<ILumoChannelWindow>(comRoot(), lumo::service::kChannelService);
}

comptr<ILumoChannelSmile> LumoChannelLegacyUI::_smile() const {
    return getServiceInterface<ILumoChannelSmile>(comRoot(), lumo::service::kChannelService);
}

void LumoChannelLegacyUI::_activateMainWindow(bool simulateClick) {
    // Without a current app context, the notices below are still emitted but the window is not
    // activated.
    if (lumo::AppContext* app = lumo::AppContext::current())
        app->activateMainWindow(simulateClick);
}

// Each step needs its own service and is skipped without it. Qt connections are unique
// and the bus's are made once, so a later join doubles nothing.
void LumoChannelLegacyUI::_initialize() {
    if (comptr<ILumoChannelSmile> smile = _smile()) {
        connect(smile.get(), SIGNAL(smileSelected(const ILumoSmileFaceManager::LumoSmileData&)),
                this, SLOT(_on_smileSelected(ILumoSmileFaceManager::LumoSmileData)),
                Qt::UniqueConnection);
        connect(smile.get(), SIGNAL(fontChanged(const QFont&)), this, SLOT(_on_fontChanged(QFont)),
                Qt::UniqueConnection);
        connect(smile.get(), SIGNAL(fontColorChanged(const QColor&)), this,
                SLOT(_on_fontColorChanged(QColor)), Qt::UniqueConnection);
    }
    comptr<ILumoChannelWindow> window = _channelWindow();
    if (QWidget* search = window ? window->searchWidget() : nullptr) {
        // The search widget is stored only when found; a later join without one keeps the earlier
        // pointer.
        m_searchWidget = search;
        connect(search, SIGNAL(selectUser(UID_T)), this,
                SLOT(on_searchWidgetSelectedUserSignal(UID_T)), Qt::UniqueConnection);
    }
    // The flag stays false when connectSignal fails, so the next _initialize tries the bus
    // connection again.
    if (!m_busConnected)
        m_busConnected = gexBus()->connectSignal(QStringLiteral("ChannelService"),
                                                 QStringLiteral("showChannelWindow"), this,
                                                 "on_jumpToGuildUrlEx");
    comptr<ILumoImageDownLoad> downloader =
        getComService<ILumoImageDownLoad>(lumo::service::kCommonComponentLevelService);
    if (downloader)
        connect(downloader.get(),
                SIGNAL(imageDownloadResult(const QString&, const QString&, const QString&,
                                           const QString&, bool)),
                this, SLOT(on_imageDownloadResult(QString, QString, QString, QString, bool)),
                Qt::UniqueConnection);
    m_diversion->setUpLink();
}

// ---- Menus ----

// The wrapper owns the native menu; the newest wrapper stays here until the next.
QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::_createMenu(const QString& name,
                                                                       const QVariantMap& info) {
    comptr<ILumoChannelWindow> window = _channelWindow();
    if (!window)
        return {};
    GexMenu* nativeMenu = window->createContextMenu(name, info);
    if (!nativeMenu)
        return {};
    // Assigning here drops the previous wrapper's reference; that wrapper, and its native and web
    // menus, go away once the page lets go of it too.
    m_currentMenu =
        QSharedPointer<LumoChannelLegacyMenu>(new LumoChannelLegacyMenu(name, info, nativeMenu));
    // The signal fires before the caller gets the menu, so listeners see every wrapper, including
    // ones the caller does not keep.
    emit sigCreateMenu(m_currentMenu);
    return m_currentMenu;
}

// The user's sub-channel as the user list reports it (the own one when it reports none);
// the page's role, or the user list's for that sub-channel.
QVariantMap LumoChannelLegacyUI::_userMenuInfo(qreal uid, const QString& username,
                                               uint userRole) const {
    comptr<ILumoChannelUserList> users = channelUserList();
    if (!users)
        return {};
    const uint64_t user = lumo::uidFromPage(uid);
    const uint32_t userSid = users->getUserSubSid(user, 0);
    // A role of zero means the page gave none; for example, with userRole 0 and the user in
    // sub-channel 42, the role is getUserRole(user, 42).
    const uint role = userRole != 0 ? userRole : uint(users->getUserRole(user, userSid));
    // A user-list sub-channel of zero falls back to the viewer's own sub-channel; the uid is
    // stored as a quint64 here, while the manager and maixu menus store it as a qreal.
    return {{QStringLiteral("sid"), userSid != 0 ? userSid : currentSubSid()},
            {QStringLiteral("uid"), QVariant::fromValue<quint64>(user)},
            {QStringLiteral("userName"), username},
            {QStringLiteral("userRole"), role}};
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getUserContextMenu(qreal uid,
                                                                              QString username,
                                                                              uint userRole) {
    LUMO_LOG(kMenuTag, 1) << "getUserContextMenu";
    const QVariantMap info = _userMenuInfo(uid, username, userRole);
    // No user list gives an empty map and a null menu; the same happens below.
    return info.isEmpty() ? QSharedPointer<LumoChannelLegacyMenu>()
                          : _createMenu(QStringLiteral("UserContextMenu"), info);
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getUserContextMenuWithReportUser(
    qreal uid, QString username, uint userRole) {
    LUMO_LOG(kMenuTag, 1) << "getUserContextMenuWithReportUser";
    QVariantMap info = _userMenuInfo(uid, username, userRole);
    if (info.isEmpty())
        return {};
    // The viewer's own uid never gets the report item, because the wrapper adds it only when this
    // flag is true.
    if (lumo::uidFromPage(uid) != currentMyUid())
        info.insert(QStringLiteral("hasReportUser"), true);
    QSharedPointer<LumoChannelLegacyMenu> menu =
        _createMenu(QStringLiteral("UserContextMenu"), info);
    // A report pick reaches pages as informUser with a qreal uid; the connection ends when the
    // wrapper is destroyed.
    if (menu)
        connect(menu.data(), &LumoChannelLegacyMenu::triggerInformUser, this,
                &LumoChannelLegacyUI::_on_nativeMenuInforUserTriggered);
    return menu;
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getManagerContextMenu(qreal uid,
                                                                                 uint sid) {
    const uint64_t user = lumo::uidFromPage(uid);
    comptr<ILumoChannelUserList> users = channelUserList();
    // Without a user list, the sid the page passed is used as it stands.
    const uint32_t userSid = users ? users->getUserSubSid(user, 1) : sid;
    return _createMenu(QStringLiteral("ManagerContextMenu"),
                       {{QStringLiteral("uid"), qreal(user)}, {QStringLiteral("sid"), userSid}});
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getMaixuContextMenu(qreal uid,
                                                                               uint itemIndex) {
    LUMO_LOG(kMenuTag, 1) << "getMaixuContextMenu";
    return _createMenu(QStringLiteral("MaixuContextMenu"),
                       {{QStringLiteral("uid"), qreal(lumo::uidFromPage(uid))},
                        {QStringLiteral("itemIndex"), itemIndex}});
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getSubChannelContextMenu(uint sid) {
    QSharedPointer<LumoChannelLegacyMenu> menu =
        _createMenu(QStringLiteral("TreeFolderContextMenu"), {{QStringLiteral("sid"), sid}});
    // Only tree-folder menus have their folder signal forwarded here; a folder command picked in
    // another menu still updates the tree state and the frame's tree.
    if (menu)
        connect(menu.data(), &LumoChannelLegacyMenu::expandCollapseAllFolders, this,
                &LumoChannelLegacyUI::on_expandCollapseAllFolders);
    LUMO_LOG(kMenuTag, 1) << "getSubChannelContextMenu";
    return menu;
}

QSharedPointer<LumoChannelLegacyMenu> LumoChannelLegacyUI::getHeaderContextMenu() {
    // The header menu gets an empty info map, and the wrapper never adds a folder item to it.
    return _createMenu(QStringLiteral("HeaderContextMenu"), {});
}

// ---- Notices passed on ----

void LumoChannelLegacyUI::_on_smileSelected(ILumoSmileFaceManager::LumoSmileData data) {
    const QVariantMap map = lumo::legacyui::smileMap(data);
    // Activated before emitting, so the page's handler runs with the main window active; only the
    // smile pick asks for a simulated click.
    _activateMainWindow(true);
    emit smileSelected(map);
}

void LumoChannelLegacyUI::_on_fontChanged(QFont data) {
    _activateMainWindow(false);
    emit fontChanged(data);
}

void LumoChannelLegacyUI::_on_fontColorChanged(QColor data) {
    _activateMainWindow(false);
    // QColor::name() sends the color as a "#rrggbb" string.
    emit fontColorChanged(data.name());
}

void LumoChannelLegacyUI::_on_nativeMenuInforUserTriggered(UID_T uid, QString userName) {
    // UID_T is turned into a qreal so pages receive a plain number.
    emit informUser(qreal(uid), userName);
}

// The first two bus arguments are not used; only the tag and url reach pages.
void LumoChannelLegacyUI::on_jumpToGuildUrlEx(qint32, quint32, QString tag, QString url) {
    emit jumpToGuildUrlArrived(tag, url);
}

void LumoChannelLegacyUI::on_expandCollapseAllFolders(bool bExpand) {
    emit expandCollapseAllFolders(bExpand);
}

void LumoChannelLegacyUI::on_searchWidgetSelectedUserSignal(UID_T uid) {
    emit searchWidgetSelectedUserSignal(qreal(uid));
}

void LumoChannelLegacyUI::triggerInformUser(qreal uid, QString userName) {
    // Lets a page raise informUser itself, with the same signature as the report pick.
    emit informUser(uid, userName);
}

// ---- Diversion settings ----

void LumoChannelLegacyUI::requestSetDiversionWay(bool bAuto, bool bFixIntervalJump,
                                                 quint32 topSid) {
    // Each diversion request is run through lumo::guarded under its own name and passed to
    // m_diversion unchanged.
    lumo::guarded("LumoChannelLegacyUI::requestSetDiversionWay",
                  [&] { m_diversion->requestSetDiversionWay(bAuto, bFixIntervalJump, topSid); });
}

void LumoChannelLegacyUI::requestModifyAutoDiversionTime(quint32 topSid, quint32 second) {
    lumo::guarded("LumoChannelLegacyUI::requestModifyAutoDiversionTime",
                  [&] { m_diversion->requestModifyAutoDiversionTime(topSid, second); });
}

void LumoChannelLegacyUI::requestAddFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                         QString strStart, QString strEnd,
                                                         quint32 memValue) {
    lumo::guarded("LumoChannelLegacyUI::requestAddFixTimeJumpedChannel", [&] {
        m_diversion->requestAddFixTimeJumpedChannel(topSid, nSubSid, strStart, strEnd, memValue);
    });
}

void LumoChannelLegacyUI::requestDeleteFixTimeJumpedChannel(quint32 topSid, quint32 nSubSid,
                                                            QString strStart, QString strEnd) {
    lumo::guarded("LumoChannelLegacyUI::requestDeleteFixTimeJumpedChannel", [&] {
        m_diversion->requestDeleteFixTimeJumpedChannel(topSid, nSubSid, strStart, strEnd);
    });
}
