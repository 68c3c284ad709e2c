// The older tree view's page calls: expanding and collapsing the native tree, locating,
// drops and the forwarded notices.
#include "roomweb/channeltree/views/lumochanneltreeview.h"

#include <QMetaType>
#include <QTimerEvent>
#include <memory>
#include <set>
#include <vector>

#include "roomweb/channeltree/droppedusers.h"
#include "roomweb/channeltree/lumochanneltreestate.h"
#include "roomweb/channeltree/views/lumochanneltreeviewprivate.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/nameids.h"

// Registers QList<quint64> by that name so signals and dynamic calls can carry it. The private
// part is initialized before any connection that may call into it. on_channelLeft is subscribed by
// slot name to the channelBeenLeft event.
LumoChannelTreeView::LumoChannelTreeView(LumoChannelViews* creator)
    : LumoChannelViewBase(std::make_unique<LumoChannelTreeViewPrivate>(creator), nullptr) {
    qRegisterMetaType<QList<quint64>>("QList<quint64>");
    d()->init();
    connect(LumoChannelTreeState::instance(), &LumoChannelTreeState::allFolderExpandStateChanged,
            this, &LumoChannelTreeView::onAllFolderExpandStateChanged);
    lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelBeenLeft", this,
                              "on_channelLeft");
    LUMO_LOG("Channel", 1) << "";
}

LumoChannelTreeView::~LumoChannelTreeView() = default;

LumoChannelTreeViewPrivate* LumoChannelTreeView::d() const {
    return static_cast<LumoChannelTreeViewPrivate*>(d_ptr());
}

QVariantMap LumoChannelTreeView::viewInfo() const {
    return d()->viewInfo();
}

// Only the private timer's ticks run collect(), inside the guard; any other timer goes to
// QObject's handler.
void LumoChannelTreeView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == d()->timer.timerId())
        lumo::guarded("LumoChannelTreeView::timerEvent", [&] { d()->collect(); });
    else
        QObject::timerEvent(event);
}

// ---- Notices ----

void LumoChannelTreeView::on_sigSendGrapeRes(quint32 res, UID_T toUid, quint32 grapeSource) {
    // The guard wraps both the log line and the re-emission to the page.
    lumo::guarded("LumoChannelTreeView::on_sigSendGrapeRes", [&] {
        LUMO_LOG("ChannelTree", 1) << u"LumoChannelTreeView on_sigSendGrapeRes。res=" << res
                                   << " ,uid = " << currentMyUid() << " ,toUid = " << toUid
                                   << " ,grapeSource = " << grapeSource;
        emit sendGrapeRes(res, toUid, grapeSource);
    });
}

void LumoChannelTreeView::onAllFolderExpandStateChanged(bool isExpand) {
    emit allFolderExpandStateChanged(isExpand);
}

// The native tree goes with the channel: nothing that needs it runs afterwards.
void LumoChannelTreeView::on_channelLeft() {
    // Stopping the timer first keeps collect from running after the native pointers are cleared.
    // The tree and model calls in this file check those pointers for null before use.
    d()->timer.stop();
    d()->nativeTree = nullptr;
    d()->nativeModel = nullptr;
}

// ---- The window ----

QList<quint64> LumoChannelTreeView::idAndInfos() {
    // Hands out the row pairs kept by the private part, by value.
    return d()->idAndInfos;
}

void LumoChannelTreeView::queryFullUpdate() {
    lumo::guarded("LumoChannelTreeView::queryFullUpdate", [&] { d()->queryFullUpdate(); });
}

int LumoChannelTreeView::getFolderIndex(UID_T uid) {
    // Without a model no folder has a row, so -1 is answered.
    return d()->nativeModel ? d()->nativeModel->findRowIdxByItemUid(uid, 1) : -1;
}

// The row is clamped before the cast, so 0xFFFFFFFF becomes 2147483647 rather than a negative int.
void LumoChannelTreeView::expandFolder(uint row) {
    if (d()->nativeTree)
        d()->nativeTree->expandFolder(int(std::min<uint>(row, INT32_MAX)));
}

void LumoChannelTreeView::collapseFolder(uint row) {
    if (d()->nativeTree)
        d()->nativeTree->collapseFolder(int(std::min<uint>(row, INT32_MAX)));
}

void LumoChannelTreeView::expandAllFolder() {
    lumo::guarded("LumoChannelTreeView::expandAllFolder", [&] {
        GexHPTreeWidget* tree = d()->nativeTree;
        if (!tree)
            return;
        // In a huge channel only the folder of getSubSid() is brought into view instead of
        // expanding every folder; sid 0 is passed when the channel information is missing.
        if (d()->hugeChannel()) {
            comptr<ILumoChannelInfomation> info = d()->channelService<ILumoChannelInfomation>();
            tree->ensureFolderVisible(info ? info->getSubSid() : 0);
        } else {
            tree->expandAllFolders();
        }
        // The shared expand state is set in both branches, then the window is collected again.
        LumoChannelTreeState::instance()->setAllFolderExpandState(true);
        LUMO_LOG("ChannelTree", 1) << "update";
        d()->collect();
    });
}

// The native tree keeps the own user's top-level folder in sight.
void LumoChannelTreeView::collapseAllFolder() {
    lumo::guarded("LumoChannelTreeView::collapseAllFolder", [&] {
        GexHPTreeWidget* tree = d()->nativeTree;
        if (!tree)
            return;
        tree->collapseAllFolders();
        const GexHPTreeItem* top =
            d()->nativeModel ? d()->nativeModel->itemFromUid(currentMyUid()) : nullptr;
        // If the own user has no item, the folders stay collapsed, but neither the shared state
        // nor the window is updated.
        if (!top)
            return;
        // Climbs while the parent exists and its uid is not 0, which stops at the folder just
        // under the root, e.g. user → sub-folder → top folder.
        while (top->parent() && top->parent()->uid() != 0)
            top = top->parent();
        tree->ensureFolderVisibleExceptExpand(top->uid());
        LumoChannelTreeState::instance()->setAllFolderExpandState(false);
        LUMO_LOG("ChannelTree", 1) << "update";
        d()->collect();
    });
}

// ---- Locating ----

void LumoChannelTreeView::locateUser(UID_T uid) {
    lumo::guarded("LumoChannelTreeView::locateUser", [&] {
        GexHPTreeWidget* tree = d()->nativeTree;
        GexHPTreeModel* model = d()->nativeModel;
        if (!tree || !model)
            return;
        if (const GexHPTreeItem* item = model->itemFromUid(uid)) {
            LUMO_LOG("Channel", 1) << "locateUser";
            // Locating fails when the user's folder, or that folder's parent, may not be opened
            // for locating; folders further up are not checked.
            const GexHPTreeItem* folder = item->parent();
            if (folder && (!folder->canOpenForLocate() ||
                           (folder->parent() && !folder->parent()->canOpenForLocate()))) {
                LUMO_LOG("Channel", 1) << "locateUser Faild";
                return;
            }
            // After the tree shows the item, the window is collected before locatedUser goes out.
            tree->ensureItemVisible(uid);
            LUMO_LOG("ChannelTree", 1) << "update";
            d()->collect();
            emit locatedUser(uid);
            return;
        }
        // A user missing from the model is only looked up further in a huge channel.
        if (!d()->hugeChannel()) {
            LUMO_LOG("Channel", 1) << "locateUser Faild";
            return;
        }
        comptr<ILumoChannelUserList> users = d()->channelService<ILumoChannelUserList>();
        if (!users)
            return;
        comptr<IPropBagWrapper> first = users->getUserData(uid, 1);
        comptr<IPropBagWrapper> second = users->getUserData(uid, 2);
        // Both lookups run, and the data from getUserData(uid, 1) wins; the second is used only
        // when the first answers nothing.
        comptr<IPropBagWrapper> user = first ? first : second;
        if (!user)
            return;
        // A page of the window's height around the user, in its sub-channel.
        const uint32_t sid = user->getUInt32(nameid::dwPid);
        UserPageRequest request;
        request.sid = sid;
        request.anchorUid = uid;
        request.position = 1;
        // The requested page is as tall as the window's row count, anchored on the user.
        request.pageSize = d()->count;
        request.locate = 1;
        if (comptr<ILumoChannelInfomation> info = d()->channelService<ILumoChannelInfomation>())
            info->requestUserPages({request});
        // The folder is expanded even when the channel information is missing and no page was
        // requested.
        model->expandFolder(sid);
    });
}

// ---- Drops ----

void LumoChannelTreeView::dropTree(quint64 sourceId, quint64 targetId, bool sourceIsFolder) {
    lumo::guarded("LumoChannelTreeView::dropTree", [&] {
        GexHPTreeWidget* tree = d()->nativeTree;
        GexHPTreeModel* model = d()->nativeModel;
        if (!tree || !model)
            return;
        // A folder source is looked up among folders and a user among items; in both cases the
        // target must be a folder.
        GexHPTreeItem* source =
            sourceIsFolder ? model->folderFromUid(sourceId) : model->itemFromUid(sourceId);
        if (!source || !model->folderFromUid(targetId))
            return;
        // A user's drop also passes the uid of the folder it leaves, or 0 when it has no parent.
        if (sourceIsFolder)
            tree->dropFolderOnFolder(source, sourceId, targetId);
        else
            tree->dropItemOnFolder(source, source->parent() ? source->parent()->uid() : 0,
                                   targetId);
    });
}

void LumoChannelTreeView::dropMultiUsers(QVariantList sourceItems, quint64 soureSid,
                                         quint64 targetSid) {
    lumo::guarded("LumoChannelTreeView::dropMultiUsers", [&] {
        // The sids are narrowed to uint32_t below, so a source of 0 or any sid above 32 bits stops
        // the drop; a target of 0 still passes.
        if (soureSid == 0 || soureSid > 0xFFFFFFFFull || targetSid > 0xFFFFFFFFull)
            return;
        const DroppedUsers dropped = droppedUsers(sourceItems, d()->hugeChannel());
        comptr<ILumoChannelUserList> users = d()->channelService<ILumoChannelUserList>();
        if (!users)
            return;
        // With only named users, a single one goes through dropTree and several go through
        // moveUsers; an empty drop does nothing.
        if (dropped.anonymous.empty()) {
            if (dropped.named.size() == 1) {
                dropTree(dropped.named.front(), targetSid, false);
            } else if (dropped.named.size() > 1) {
                users->moveUsers(dropped.named, uint32_t(soureSid), uint32_t(targetSid));
                // After several users move, the target folder is brought into view when the native
                // tree still exists.
                if (d()->nativeTree)
                    d()->nativeTree->ensureFolderVisible(targetSid);
            }
            return;
        }
        // Once any anonymous user is dropped, the whole set goes in a single moveUserSet call,
        // with the set's size as the count. The std::set holds each id once.
        const std::set<uint64_t> all = dropped.all();
        users->moveUserSet(uint32_t(all.size()), currentASid(), uint32_t(soureSid),
                           uint32_t(targetSid), all);
    });
}
