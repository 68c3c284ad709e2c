// The new tree view's page calls: starting, locating, expanding and collapsing, the
// moves, and one user's data. The window runs that send rows are in
// lumochanneltreenewview_rows.cpp.
#include "roomweb/channeltree/lumochanneltreenewview.h"

#include <QMetaType>
#include <algorithm>
#include <set>
#include <vector>

#include "roomweb/channeltree/droppedusers.h"
#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/channeltree/lumochanneltreestate.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/pageuid.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"

namespace {

constexpr char kTag[] = "RoomwebTree";

// A sub-channel id from a page: false for a value that no sub-channel has (above 32
// bits), which then moves nothing.
bool sidFromPage(qreal value, uint32_t& sid) {
    // Values above 32 bits, such as 0x100000000, are rejected so that callers move nothing.
    const uint64_t id = lumo::uidFromPage(value);
    if (id > 0xFFFFFFFFull)
        return false;
    sid = static_cast<uint32_t>(id);
    return true;
}

}  // namespace

LumoChannelTreeNewView::LumoChannelTreeNewView(QObject* channel)
    : LumoChannelObject(channel, nullptr, "ChannelTreeNewView", Reach::DynamicProperty),
      d(new LumoChannelTreeNewViewPrivate(this)),
      m_channelInfoObject(QSharedPointer<QObject>::create()) {
    // The registrations let these types be used by name in queued signals and QVariants.
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    qRegisterMetaType<QList<qreal>>("QList<qreal>");
    qRegisterMetaType<QSharedPointer<QObject>>("QSharedPointer<QObject>");
}

LumoChannelTreeNewView::~LumoChannelTreeNewView() = default;

// Done once the channel information was there; until then every query tries again.
void LumoChannelTreeNewView::_initializeOnce() {
    // m_initialised turns true only once the channel service is found, so every query before that
    // runs this again. Qt::UniqueConnection keeps those repeats from adding duplicate connections.
    if (m_initialised)
        return;
    connect(LumoChannelTreeState::instance(), &LumoChannelTreeState::allFolderExpandStateChanged,
            this, &LumoChannelTreeNewView::onAllFolderExpandStateChanged, Qt::UniqueConnection);
    connect(d, &LumoChannelTreeNewViewPrivate::locatedUser, this,
            &LumoChannelTreeNewView::on_locatedUser, Qt::UniqueConnection);
    connect(d, &LumoChannelTreeNewViewPrivate::sendGrapeRes, this,
            &LumoChannelTreeNewView::onSendGrapeRes, Qt::UniqueConnection);
    // The channel's native UI bridge, reached by name: it belongs to the channel.
    if (QObject* legacyUI = parent() ? parent()->findChild<QObject*>(QStringLiteral("LegacyUI"),
                                                                     Qt::FindDirectChildrenOnly)
                                     : nullptr)
        connect(legacyUI, SIGNAL(expandCollapseAllFolders(bool)), this,
                SLOT(on_ExpandCollapseAllFolders(bool)), Qt::UniqueConnection);
    comptr<ILumoChannelInfomation> info =
        getComService<ILumoChannelInfomation>(lumo::service::kChannelService);
    // Without the service this returns before d->init(), and the next query tries again.
    if (!info)
        return;
    // Big-channel mode changes how locating, expanding and collapsing work throughout this object.
    m_bigChannel = isHugeChannel(info.get(), false);
    d->init();
    m_initialised = true;
}

void LumoChannelTreeNewView::_clearCaches() {
    // Forgets the last sent rows and both record lists, so the next fetch treats every row as
    // changed.
    m_fetchCount = 0;
    m_lastRows.clear();
    m_windowUsers.clear();
    m_windowChannels.clear();
    m_dirtyChannels.clear();
    for (auto& records : m_userRecords)
        records.clear();
    for (auto& records : m_channelRecords)
        records.clear();
}

// ---- Slots ----

void LumoChannelTreeNewView::onAllFolderExpandStateChanged(bool bExpand) {
    emit allFolderExpandStateChanged(bExpand);
}

void LumoChannelTreeNewView::onSendGrapeRes(quint32 res, UID_T toUid, quint32 grapeSource) {
    lumo::guarded("LumoChannelTreeNewView::onSendGrapeRes", [&] {
        LUMO_LOG(kTag, 1) << u"LumoChannelTreeNewView onSendGrapeRes。res=" << res
                          << " ,uid = " << currentMyUid() << " ,toUid = " << toUid
                          << " ,grapeSource = " << grapeSource;
        // The page receives the target uid as a qreal.
        emit sendGrapeRes(res, qreal(toUid), grapeSource);
    });
}

void LumoChannelTreeNewView::on_ExpandCollapseAllFolders(bool bExpand) {
    lumo::guarded("LumoChannelTreeNewView::on_ExpandCollapseAllFolders", [&] {
        if (bExpand)
            _expandAllFolders();
        else
            _collapseAllFolders();
    });
}

void LumoChannelTreeNewView::on_locatedUser(UID_T uid) {
    emit locatedUser(qreal(uid));
}

// ---- Starting and the window ----

QSharedPointer<QObject> LumoChannelTreeNewView::getChannelTreeInfo() {
    return m_channelInfoObject;
}

void LumoChannelTreeNewView::queryItems() {
    lumo::guarded("LumoChannelTreeNewView::queryItems", [&] {
        // Starts afresh with an over-scan of 5000 rows and then locates the own user.
        // updateItems() fetches with the same over-scan but keeps the caches, so it sends only
        // changes.
        _initializeOnce();
        _clearCaches();
        fetchItems(5000);
        _locateUser(currentMyUid());
    });
}

void LumoChannelTreeNewView::updateItems() {
    fetchItems(5000);
}

void LumoChannelTreeNewView::requestItems() {
    lumo::guarded("LumoChannelTreeNewView::requestItems", [&] {
        _initializeOnce();
        _clearCaches();
        // Same as queryItems() but with an over-scan of 50 rows.
        fetchItems(50);
        _locateUser(currentMyUid());
    });
}

void LumoChannelTreeNewView::queryTreeView() {
    lumo::guarded("LumoChannelTreeNewView::queryTreeView", [&] {
        _initializeOnce();
        // The own user is located before the caches are cleared, and located again after the tree
        // view is sent.
        _locateUser(currentMyUid());
        _clearCaches();
        updateTreeView(50);
        _locateUser(currentMyUid());
    });
}

void LumoChannelTreeNewView::setViewCount(uint count) {
    lumo::guarded("LumoChannelTreeNewView::setViewCount", [&] { d->setViewCount(count); });
}

void LumoChannelTreeNewView::setScrollInfo(int rowCount, qreal uid, bool bFolder) {
    lumo::guarded("LumoChannelTreeNewView::setScrollInfo",
                  [&] { d->setScrollInfo(rowCount, lumo::uidFromPage(uid), bFolder); });
}

// ---- Locating ----

void LumoChannelTreeNewView::locateUser(qreal uid) {
    lumo::guarded("LumoChannelTreeNewView::locateUser",
                  [&] { _locateUser(lumo::uidFromPage(uid)); });
}

// Its log lines name the page's call.
void LumoChannelTreeNewView::_locateUser(UID_T uid) {
    // Every line logged here names the page's locateUser call, whichever caller ran it.
    const auto logLine = [] {
        return LogRecord(kTag, 1, __FILE__, __LINE__, "LumoChannelTreeNewView::locateUser",
                         moduleLog());
    };
    LumoChannelTreeModel& model = d->model();
    const LumoChannelTreeItem* item = model.userItem(uid);
    // Outside big-channel mode, a user missing from the model cannot be located: the page gets 0.
    if (!item && !m_bigChannel) {
        emit locatedUser(0);
        logLine() << u"定位uid=" << uid << u"失败，未找到对应的item";
        return;
    }
    if (!item) {
        // Not handed out yet: ask for the page around the user, in its sub-channel.
        comptr<ILumoChannelUserList> users = channelUserList();
        if (!users)
            return;
        // In big-channel mode, the user's data comes from the first of the two lookups that
        // returns any. Its dwPid names the sub-channel, which is requested as a page and expanded.
        // The page still gets 0, because the item is not in the model yet.
        comptr<IPropBagWrapper> first = users->getUserData(uid, 1);
        comptr<IPropBagWrapper> second = users->getUserData(uid, 2);
        if (comptr<IPropBagWrapper> user = first ? first : second) {
            const uint32_t sid = user->getUInt32(nameid::dwPid);
            d->sendPageRequests({d->locatedUserPage(sid, uid)});
            model.expandFolder(sid);
            d->setBigFolder(kNoTreeId);
        }
        emit locatedUser(0);
        return;
    }
    const LumoChannelTreeItem* folder = item->parent();
    const LumoChannelTreeItem* above = folder ? folder->parent() : nullptr;
    // Locating is refused when the user's folder or the folder above it cannot expand. The page
    // gets a message tip naming the user and the folder.
    if ((folder && !folder->canExpand()) || (above && !above->canExpand())) {
        logLine() << u"定位用户失败";
        emit locateUserMessageTip({{QStringLiteral("code"), 0},
                                   {QStringLiteral("type"), 0},
                                   {QStringLiteral("message"),
                                    QStringLiteral(u"%1所在房间禁止展开:%2")
                                        .arg(item->text(), folder ? folder->text() : QString())}});
        return;
    }
    // In big-channel mode the located user also goes through afterBigLocate() before the page
    // hears the uid.
    d->locateUserItem(uid);
    if (m_bigChannel)
        d->afterBigLocate();
    emit locatedUser(qreal(uid));
}

// ---- Expanding and collapsing ----

void LumoChannelTreeNewView::expandFolder(qreal uid) {
    lumo::guarded("LumoChannelTreeNewView::expandFolder", [&] {
        const UID_T sid = lumo::uidFromPage(uid);
        const LumoChannelTreeItem* folder = d->model().folderItem(sid);
        // Unknown folders, already expanded folders and empty folders (no children and no inner
        // users) are left alone.
        if (!folder || folder->hasFlag(LumoChannelTreeItem::ExpandedFlag) ||
            (!folder->hasChildren() && d->innerUserCount(sid) == 0))
            return;
        d->model().expandFolder(sid);
        // The window's begin is clamped after the row count changes. Only then is the big-channel
        // window refreshed.
        d->clampBegin();
        if (m_bigChannel)
            d->refreshBigWindow();
    });
}

void LumoChannelTreeNewView::collapseFolder(qreal uid) {
    lumo::guarded("LumoChannelTreeNewView::collapseFolder", [&] {
        const UID_T sid = lumo::uidFromPage(uid);
        const LumoChannelTreeItem* folder = d->model().folderItem(sid);
        // Only a known folder that is already collapsed returns early; an id with no folder still
        // reaches the model's collapseFolder.
        if (folder && !folder->hasFlag(LumoChannelTreeItem::ExpandedFlag))
            return;
        d->model().collapseFolder(sid);
        d->clampBegin();
        if (m_bigChannel)
            d->refreshBigWindow();
    });
}

void LumoChannelTreeNewView::expandAllFolders() {
    lumo::guarded("LumoChannelTreeNewView::expandAllFolders", [&] { _expandAllFolders(); });
}

void LumoChannelTreeNewView::_expandAllFolders() {
    // In big-channel mode, only the current sub-channel becomes the big folder and is located.
    // Otherwise the whole tree expands. Either way the shared state reports all expanded.
    if (m_bigChannel) {
        d->setBigFolder(currentSubSid());
        d->locateFolder(d->bigFolder());
    } else {
        d->expandAll();
    }
    LumoChannelTreeState::instance()->setAllFolderExpandState(true);
}

void LumoChannelTreeNewView::collapseAllFolders() {
    lumo::guarded("LumoChannelTreeNewView::collapseAllFolders", [&] { _collapseAllFolders(); });
}

// The own user's top-level folder becomes the current row, shown.
void LumoChannelTreeNewView::_collapseAllFolders() {
    if (m_bigChannel)
        d->setBigFolder(currentSubSid());
    d->collapseAll();
    const LumoChannelTreeItem* top = d->model().userItem(currentMyUid());
    // Without an item for the own user, this returns before the shared expand state is set.
    if (!top)
        return;
    // Climbs to the ancestor whose parent has id 0, the root. For root→A→B→me it stops at A.
    while (top->parent() && top->parent()->id() != 0)
        top = top->parent();
    d->clampBegin();
    d->model().setCurrentFolder(top->id());
    d->scrollToCurrent(false);
    LumoChannelTreeState::instance()->setAllFolderExpandState(false);
}

// ---- Moves ----

void LumoChannelTreeNewView::dropTree(qreal sourceId, qreal targetId, bool bSourceFolder) {
    lumo::guarded("LumoChannelTreeNewView::dropTree", [&] {
        _dropTree(lumo::uidFromPage(sourceId), lumo::uidFromPage(targetId), bSourceFolder);
    });
}

// Ids that no sub-channel has move nothing.
void LumoChannelTreeNewView::_dropTree(UID_T sourceId, UID_T targetId, bool sourceFolder) {
    // A target above 32 bits names no sub-channel, so nothing moves.
    if (targetId > 0xFFFFFFFFull)
        return;
    LumoChannelTreeModel& model = d->model();
    if (sourceFolder) {
        // A folder move needs both the source and the target known as folders.
        if (model.folderItem(sourceId) && model.folderItem(targetId))
            d->dispatchChannel(uint32_t(sourceId), uint32_t(targetId));
        return;
    }
    const LumoChannelTreeItem* user = model.userItem(sourceId);
    if (!user || !user->parent())
        return;
    // A user moves from the folder it is in now.
    d->dropTreeItem(sourceId, uint32_t(user->parent()->id()), uint32_t(targetId));
}

int LumoChannelTreeNewView::asyncMoveUser(qreal uid, qreal fromSid, qreal toSid) {
    // Gives -1 for a sub-channel id above 32 bits, or when the guarded call fails; otherwise it
    // returns moveUser's result.
    return lumo::guarded("LumoChannelTreeNewView::asyncMoveUser", -1, [&] {
        uint32_t from = 0;
        uint32_t to = 0;
        if (!sidFromPage(fromSid, from) || !sidFromPage(toSid, to))
            return -1;
        return d->moveUser(lumo::uidFromPage(uid), from, to);
    });
}

void LumoChannelTreeNewView::dropMultiUsers(QVariantList sourceItems, qreal sourceId,
                                            qreal targetId) {
    lumo::guarded("LumoChannelTreeNewView::dropMultiUsers", [&] {
        uint32_t source = 0;
        uint32_t target = 0;
        // A source sub-channel of 0 is refused along with ids above 32 bits.
        if (!sidFromPage(sourceId, source) || !sidFromPage(targetId, target) || source == 0)
            return;
        const DroppedUsers dropped = droppedUsers(sourceItems, m_bigChannel);
        comptr<ILumoChannelUserList> users = channelUserList();
        if (!users)
            return;
        // With only named users, one user goes through _dropTree as a single drag. Several users
        // move together, and the target folder is then located. Any anonymous user makes the whole
        // set move with moveUserSet instead.
        if (dropped.anonymous.empty()) {
            if (dropped.named.size() == 1) {
                _dropTree(dropped.named.front(), target, false);
            } else if (dropped.named.size() > 1) {
                users->moveUsers(dropped.named, target);
                d->locateFolder(target);
            }
            return;
        }
        const std::set<uint64_t> all = dropped.all();
        users->moveUserSet(uint32_t(all.size()), currentASid(), source, target, all);
    });
}

QVariantMap LumoChannelTreeNewView::getUserInfo(qreal uid) {
    return lumo::guarded("LumoChannelTreeNewView::getUserInfo", QVariantMap(), [&] {
        LumoChannelTreeNewViewUserInfo row;
        // An empty map when the user's data cannot be filled in.
        if (!LumoChannelTreeNewViewUserInfo::fill(lumo::uidFromPage(uid), row, nullptr))
            return QVariantMap();
        return LumoChannelTreeNewViewUserInfo::VariantConvertor::toVariantMap(row);
    });
}
