// The private part's set-up, its client access and the moves that pages start.
#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMetaMethod>
#include <QMetaType>
#include <QVariant>
#include <algorithm>

#include "client/channelwindow.h"
#include "gexfw/framewindow.h"
#include "gexfw/hptreewidget.h"
#include "gexfw/messagebox.h"
#include "roomweb/channeltree/lumochanneltreechannelinfo.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

// The delayed add's period.
constexpr int kDelayAddMs = 1000;
// The wait before its last pass, once the client said to stop.
constexpr int kLastPassMs = 3000;

// The user fields whose changes the tree takes, without duplicates, in ascending id
// order.
std::vector<NAME_ID> watchedUserFields() {
    std::vector<NAME_ID> ids = {
        nameid::dwPid,
        nameid::strNickname,
        nameid::bIsTextDisable,
        nameid::bIsVoiceDisable,
        nameid::bIsIgnoreText,
        nameid::bIsIgnoreVoice,
        nameid::dwGamming,
        nameid::dwActive,
        nameid::dwTestIcon,
        nameid::bIsVip,
        nameid::dwVipChannelTop,
        nameid::dwVipJifen,
        nameid::bVipChannelRedName,
        nameid::bVipFace,
        nameid::dwRole,
        nameid::dwRank,
        nameid::bVisual,
    };
    // Sorting must come before std::unique, which drops only adjacent duplicates: an unsorted {5,
    // 3, 5} would keep both 5s. So an id listed twice or out of order above does no harm.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Asks the channel's native UI bridge for the sub-channel's context menu and triggers
// its action `action`, both by name: the bridge belongs to the channel, which this
// library does not reach otherwise. The menu is held (by the variant) while it runs.
void triggerSubChannelMenuAction(QObject* legacyUI, uint32_t sid, const QString& action) {
    const QMetaObject* meta = legacyUI->metaObject();
    // The method is looked up by its normalized signature. A bridge without it gives -1, and
    // nothing happens.
    const int index = meta->indexOfMethod("getSubChannelContextMenu(uint)");
    if (index < 0)
        return;
    const QMetaMethod method = meta->method(index);
    // The return type's name is resolved to a registered metatype so that a variant of that type
    // can receive the result. An unregistered type stops here.
    const int menuType = QMetaType::type(method.typeName());
    if (menuType == QMetaType::UnknownType)
        return;
    // This default-constructs a value of the menu's type, whose storage menu.data() hands to the
    // invoke as the return slot.
    QVariant menu(menuType, nullptr);
    if (!method.invoke(legacyUI, Qt::DirectConnection,
                       QGenericReturnArgument(method.typeName(), menu.data()), Q_ARG(uint, sid)))
        return;
    // When the returned value does not hold a QObject pointer, this gives null and no action is
    // triggered.
    if (QObject* menuObject = menu.value<QObject*>())
        QMetaObject::invokeMethod(menuObject, "triggerAction", Qt::DirectConnection,
                                  Q_ARG(QString, action));
}

}  // namespace

LumoChannelTreeNewViewPrivate::LumoChannelTreeNewViewPrivate(QObject* view)
    : QObject(view), m_model(this) {
    m_delayTimer.setObjectName(QStringLiteral("delayAddTimer"));
    m_delayTimer.setParent(this);
    // The delay timer repeats every period, while the last-pass timer fires once. Both run
    // onDelayAddUserTimeout, so the last wait ends with one more pass of the same code.
    m_delayTimer.setInterval(kDelayAddMs);
    m_lastPassTimer.setObjectName(QStringLiteral("lastDelayAddTimer"));
    m_lastPassTimer.setParent(this);
    m_lastPassTimer.setSingleShot(true);
    // Precise: what still waits for its sub-channel has the whole time to be shown, and a
    // coarse timer may end up to 5 % early.
    m_lastPassTimer.setTimerType(Qt::PreciseTimer);
    m_lastPassTimer.setInterval(kLastPassMs);
    connect(&m_delayTimer, &QTimer::timeout, this,
            &LumoChannelTreeNewViewPrivate::onDelayAddUserTimeout);
    connect(&m_lastPassTimer, &QTimer::timeout, this,
            &LumoChannelTreeNewViewPrivate::onDelayAddUserTimeout);
}

// The members go first (the model and the timers leave their parent as they go), then
// the client's signals with has_slots.
LumoChannelTreeNewViewPrivate::~LumoChannelTreeNewViewPrivate() = default;

comptr<ILumoChannelInfomation> LumoChannelTreeNewViewPrivate::channelInfo() const {
    // The service is fetched on every call rather than cached. It may be null, and every caller
    // shown checks for that.
    return getComService<ILumoChannelInfomation>(lumo::service::kChannelService);
}

comptr<ILumoChannelUserList> LumoChannelTreeNewViewPrivate::userList() const {
    comptr<ILumoChannelUserList> list;
    // When the channel information is null or lacks the user-list interface, the returned pointer
    // stays empty; moveUser and the other moves check for that.
    queryInterface(channelInfo(), list);
    return list;
}

void LumoChannelTreeNewViewPrivate::init() {
    // init runs as one operation, so each folder's channel data is read once across all the adds
    // below.
    const Operation operation(this);
    comptr<ILumoChannelInfomation> info = channelInfo();
    if (!info)
        return;
    subscribe(info.get());
    // The client is asked only here; bigChannel() keeps reporting this answer, and only a huge
    // channel switches the model to rank order.
    m_bigChannel = isHugeChannel(info.get(), false);
    if (m_bigChannel)
        m_model.setRankOrder(true);

    // Sub-channels are loaded before users. A user whose sub-channel the model does not yet have
    // must wait for the delayed add.
    if (comptr<Data::ITable> channels = info->getChannelTable()) {
        Data::CFilterAND filter;
        // Only channel rows with both a parent id and a name are fed to the model.
        filter.notNull(nameid::dwPid).notNull(nameid::strName);
        if (comptr<Data::IRowSet> rows = channels->query(filter))
            onChannelListAdd(rows.get());
    }
    comptr<ILumoChannelUserList> users;
    if (queryInterface(info, users)) {
        if (comptr<Data::ITable> table = users->getUserTable()) {
            Data::CFilterAND filter;
            filter.notNull(nameid::dwPid);
            if (comptr<Data::IRowSet> rows = table->query(filter))
                onUserListAdd(rows.get());
        }
    }
    // The delayed add starts only after the initial load, so its passes retry what that load left
    // waiting.
    m_delayStarted = true;
    m_delayTimer.start();

    comptr<ILumoChannelWindow> window =
        getComService<ILumoChannelWindow>(lumo::service::kChannelService);
    GexFrameWindow* frame = window ? window->getChannelFrameWindow() : nullptr;
    // The native tree is found by object name and may be absent. The QPointer becomes null if the
    // widget is destroyed; dispatchChannel relies on that.
    m_treeWidget =
        frame ? frame->findChild<GexHPTreeWidget*>(QStringLiteral("userListTree")) : nullptr;
    // UniqueConnection keeps a second init() from delivering each grab result twice.
    if (m_treeWidget)
        connect(m_treeWidget.data(), &GexHPTreeWidget::sigSendGrapeRes, this,
                &LumoChannelTreeNewViewPrivate::onSigSendGrapeRes, Qt::UniqueConnection);
}

// The page answers first and the reception last, as the client expects them.
void LumoChannelTreeNewViewPrivate::subscribe(ILumoChannelInfomation* info) {
    sigslotConnect(info->userPagesAnswered(), this, &LumoChannelTreeNewViewPrivate::onUserPages);
    sigslotConnect(info->channelTableChanged(), this,
                   &LumoChannelTreeNewViewPrivate::onChannelTable);
    sigslotConnect(info->channelLocated(), this, &LumoChannelTreeNewViewPrivate::onChannelLocated);
    comptr<ILumoChannelUserList> users;
    // Without the user-list interface no user events arrive; only the watched fields' changes are
    // delivered.
    if (queryInterface(info, users))
        sigslotConnect(users->userTableChanged(watchedUserFields()), this,
                       &LumoChannelTreeNewViewPrivate::onUserTable);
    sigslotConnect(info->receptionChanged(), this, &LumoChannelTreeNewViewPrivate::onReception);
}

// ---- Moves ----

int LumoChannelTreeNewViewPrivate::moveUser(UID_T uid, uint32_t fromSid, uint32_t toSid) {
    comptr<ILumoChannelUserList> users = userList();
    return users ? users->moveUser(uid, fromSid, toSid) : -1;
}

void LumoChannelTreeNewViewPrivate::dispatchChannel(uint32_t fromSid, uint32_t toSid) {
    // Identical sub-channels return before any box is shown.
    if (fromSid == toSid)
        return;
    const QString text =
        tr("Are you sure you want to dispatch users from channel [%1] to channel [%2] ?")
            .arg(m_model.folderText(fromSid).toHtmlEscaped(),
                 m_model.folderText(toSid).toHtmlEscaped());
    QWidget* parent = nullptr;
    // The box is parented to the first view showing the native tree, or to none.
    if (m_treeWidget && m_treeWidget->scene() && !m_treeWidget->scene()->views().isEmpty())
        parent = m_treeWidget->scene()->views().constFirst();
    // The box waits in a loop of its own, in which the channel may be left and this
    // object destroyed: nothing is moved then.
    const QPointer<LumoChannelTreeNewViewPrivate> self(this);
    // The sid is taken before the box opens so that a channel switch during the box's loop can be
    // noticed.
    const uint32_t channel = currentSid();
    const GexMessageBox::StandardButton answer =
        GexMessageBox::question(parent, tr("Message reminder"), text,
                                GexMessageBox::Yes | GexMessageBox::No, GexMessageBox::NoButton);
    // Nothing moves if this object died, the answer was not Yes, there was no channel, or the
    // channel changed while the box was open.
    if (!self || answer != GexMessageBox::Yes || channel == 0 || currentSid() != channel)
        return;
    // The Operation is created only after self was checked, because its destructor writes to this
    // object.
    const Operation operation(this);
    comptr<ILumoChannelUserList> users = userList();
    if (!users)
        return;
    users->moveAllUsers(fromSid, toSid);
    // After moving everyone, the window goes to the target sub-channel.
    locateFolder(toSid);
}

void LumoChannelTreeNewViewPrivate::dropTreeItem(UID_T uid, uint32_t fromSid, uint32_t toSid) {
    if (fromSid == toSid)
        return;
    const Operation operation(this);
    comptr<ILumoChannelUserList> users = userList();
    if (!users)
        return;
    // The own user is not moved through the user list. The bridge's join action is used instead,
    // and no sub-channel is located.
    if (uid == currentMyUid()) {
        QObject* view = parent();
        QObject* channel = view ? view->parent() : nullptr;
        // Only direct children of the channel object are searched for the bridge.
        QObject* legacyUI = channel ? channel->findChild<QObject*>(QStringLiteral("LegacyUI"),
                                                                   Qt::FindDirectChildrenOnly)
                                    : nullptr;
        if (legacyUI)
            triggerSubChannelMenuAction(legacyUI, toSid, QStringLiteral("joinSubChannel"));
        return;
    }
    // An anonymous user in a huge channel is only logged and not moved; the target sub-channel is
    // still located.
    if (m_bigChannel && isAnonymousUser(uid))
        LUMO_LOG("Anony", 1) << u"大频道匿名用户不支持拖拽调度。uid=" << uid;
    else
        moveUser(uid, fromSid, toSid);
    locateFolder(toSid);
}

void LumoChannelTreeNewViewPrivate::expandAll() {
    const Operation operation(this);
    // The expansion runs as a batch, so the item at the window's top stays in place.
    batch([](LumoChannelTreeModel& model) { model.expandAllFolders(); });
}

void LumoChannelTreeNewViewPrivate::collapseAll() {
    const Operation operation(this);
    batch([](LumoChannelTreeModel& model) { model.collapseAllFolders(); });
}

void LumoChannelTreeNewViewPrivate::onSigSendGrapeRes(quint32 res, quint64 toUid,
                                                      quint32 grapeSource) {
    lumo::guarded("LumoChannelTreeNewViewPrivate::onSigSendGrapeRes", [&] {
        LUMO_LOG("Anony", 1) << u"LumoChannelTreeNewViewPrivate onSigSendGrapeRes。res=" << res
                             << " ,uid = " << currentMyUid() << " ,toUid = " << toUid
                             << " ,grapeSource = " << grapeSource;
        // The result is re-emitted unchanged, with toUid passed on as UID_T.
        emit sendGrapeRes(res, toUid, grapeSource);
    });
}
