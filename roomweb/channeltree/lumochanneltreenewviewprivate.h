// The private part of the new channel tree view: it feeds the tree model from the
// client's channel service and keeps it current, keeps the page's scroll window over the
// model, and carries out the moves that pages start by drag and drop.
//
// Feeding: the channel's sub-channels and users are loaded at init() and follow the
// client's change events; users whose sub-channel the model lacks (and sub-channels
// whose parent it lacks) wait, and a delayed add retries them every second until the
// client says to stop. Every model change from the client runs as a batch that keeps the
// item at the top of the window in place.
//
// The window: begin, viewCount and total(). In a normal channel it runs over the model's
// visible rows. In a huge channel the client hands out only some users, and the window
// runs over virtual rows, in which an expanded sub-channel counts as many rows as the
// client says it has users ("dwInnerUserCount"); the window asks the client for the
// pages of users it shows, and the client's answers position it.
//
// The view makes it with itself as QObject parent (the view's parent is the channel
// object) and calls init() once; the private part owns the model. Client signals end
// with it. GUI thread only: client events, timers and page calls.
#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>
#include <cstdint>
#include <tuple>
#include <vector>

#include "client/channelservice.h"
#include "client/uid.h"
#include "client/userpages.h"
#include "kzbase/datatable.h"
#include "kzbase/sigslot.h"
#include "roomweb/channeltree/foldergroups.h"
#include "roomweb/channeltree/lumochanneltreemodel.h"

class GexHPTreeWidget;

class LumoChannelTreeNewViewPrivate : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // Rows the window shows until the view says otherwise.
    static constexpr uint32_t kDefaultViewCount = 30;

    explicit LumoChannelTreeNewViewPrivate(QObject* view);
    ~LumoChannelTreeNewViewPrivate() override;

    // Subscribes to the client's events, loads the channel's sub-channels and users,
    // starts the delayed add and finds the client's native tree. Does nothing without the
    // channel information.
    void init();

    LumoChannelTreeModel& model() { return m_model; }
    // The client's answer at init(): the channel is huge.
    bool bigChannel() const { return m_bigChannel; }

    // ---- Moves ----

    // Moves one user; the client's result, -1 without its user list.
    int moveUser(UID_T uid, uint32_t fromSid, uint32_t toSid);
    // Moves every user of a sub-channel once the user confirms it in a box.
    void dispatchChannel(uint32_t fromSid, uint32_t toSid);
    // A user dropped on a sub-channel: the own user joins it as through the native menu;
    // another is moved (not an anonymous one in a huge channel), and the sub-channel is
    // located.
    void dropTreeItem(UID_T uid, uint32_t fromSid, uint32_t toSid);
    // The model's expand-all and collapse-all, each as a batch.
    void expandAll();
    void collapseAll();

    // ---- The window ----

    int begin() const { return m_begin; }
    uint32_t viewCount() const { return m_viewCount; }
    void setViewCount(uint32_t count);
    // Rows in all: the model's rows, or in a huge channel the virtual rows of the folders
    // reached.
    int total();
    // The model row at the top of the window.
    int topIndex();
    // Ignored for a row below 0 or not below total() (0 is always taken); the window
    // otherwise starts there, as far as it can be filled.
    void setBegin(int row);
    void clampBegin();
    // Makes the model's current row visible: at the top with keepTop, else as near as it
    // comes from where the window is.
    void scrollToCurrent(bool keepTop);
    void locateFolder(UID_T sid);
    void locateUserItem(UID_T uid);
    // In a huge channel, after locateUserItem: positions the window by the user's rank
    // and asks for the user's page.
    void afterBigLocate();
    // In a huge channel: asks for the pages of the users the window's model rows show.
    void refreshBigWindow();
    // In a huge channel: asks for the pages of the expanded sub-channels the window's
    // virtual rows cross.
    void requestBigPages();
    // Sends the requests (none for an empty list, or for the list sent last while the
    // window and the model's rows stayed as they were); the item at the top becomes the
    // remembered folder (a user: none).
    void sendPageRequests(const std::vector<UserPageRequest>& records);
    // The request for the page around a located user.
    UserPageRequest locatedUserPage(uint32_t sid, UID_T uid) const;
    // The folder at the top when page requests were last sent (or the one expand-all and
    // collapse-all choose); kNoTreeId when none.
    void setBigFolder(UID_T id) { m_bigFolder = id; }
    UID_T bigFolder() const { return m_bigFolder; }
    // The users the client says the sub-channel holds; 0 in a normal channel.
    uint32_t innerUserCount(UID_T sid);
    // The page scrolled by `rowCount` rows (normal channel: to the item `uid` when it
    // has a row).
    void setScrollInfo(int rowCount, UID_T uid, bool bFolder);

signals:
    void locatedUser(UID_T uid);
    void sendGrapeRes(quint32 res, UID_T toUid, quint32 grapeSource);

public slots:
    // The delayed add's pass.
    void onDelayAddUserTimeout();
    // The native tree's grab result, forwarded.
    void onSigSendGrapeRes(quint32 res, quint64 toUid, quint32 grapeSource);

private:
    // One call from outside (the view, the client, a timer). Within it each folder's
    // channel data is read once; a client event starts afresh, as the client may have
    // changed the data before raising it.
    class Operation {
    public:
        enum Kind { Joined, Fresh };
        explicit Operation(LumoChannelTreeNewViewPrivate* d, Kind kind = Joined) : m_d(d) {
            if (m_d->m_operationDepth++ == 0 || kind == Fresh)
                m_d->m_innerCounts.clear();
        }
        ~Operation() { --m_d->m_operationDepth; }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        LumoChannelTreeNewViewPrivate* m_d;
    };
    struct UserBatch;
    // A top folder of a huge channel: its range and its block of virtual rows.
    struct VirtualFolder {
        const RowRange* range;
        qint64 firstRow;  // its own virtual row
        qint64 height;    // 1, plus its inner users when expanded
    };

    comptr<ILumoChannelInfomation> channelInfo() const;
    comptr<ILumoChannelUserList> userList() const;
    void subscribe(ILumoChannelInfomation* info);

    // A model change, with the window's top item kept.
    template <typename Change>
    void batch(Change&& change) {
        m_model.setAnchorRow(topIndex());
        change(m_model);
        afterBatch();
    }
    void afterBatch();

    // The client's events.
    void onChannelTable(int kind, Data::IRowSet* rows);
    void onUserTable(int kind, Data::IRowSet* rows, Data::IRowSet* before);
    void onReception(IPropBagWrapper* bag);
    void onChannelLocated(uint32_t sid);
    void onUserPages(int kind, const std::vector<UserPageAnswer>& answers, uint64_t uid);
    void onChannelListAdd(Data::IRowSet* rows);
    void onChannelListRemove(Data::IRowSet* rows);
    void onChannelListUpdate(Data::IRowSet* rows);
    void onUserListAdd(Data::IRowSet* rows);
    void onUserListRemove(Data::IRowSet* rows);
    void onUserListUpdate(Data::IRowSet* rows, Data::IRowSet* before);
    // Adds the groups whose parent the model knows; the others wait.
    void addFolderGroups(const FolderGroups& groups);
    // Something waits: the delayed add runs again if it had ended.
    void wakeDelayedAdd();
    void addUserRow(UserBatch& batch, UID_T uid, UID_T pid, bool hasNick,
                    comptr<IPropBagWrapper> row);
    void flushUsers(UserBatch& batch);

    // Huge channel.
    std::vector<VirtualFolder> virtualFolders();
    qint64 virtualTotal(const std::vector<VirtualFolder>& folders) const;
    // The virtual row of a model row; -1 when no reached folder shows it.
    qint64 virtualRowOf(int modelRow);
    int translateBegin();
    // The id of the user of the folder at a 1-based position of its user order (or the
    // one after it); 0 when there is none.
    UID_T userAtRank(const LumoChannelTreeItem* folder, qint64 position) const;
    UID_T userAtPosition(UID_T sid, qint64 position);
    // Begin from the client's answers; false when they name no folder the window knows.
    bool positionFromAnswers();
    // What the last page requests were sent for.
    using WindowKey = std::tuple<int, uint32_t, int, std::vector<std::tuple<UID_T, int, int>>>;
    WindowKey windowKey() const;

    LumoChannelTreeModel m_model;
    QPointer<GexHPTreeWidget> m_treeWidget;
    UID_T m_bigFolder = kNoTreeId;
    QSet<UID_T> m_pendingUsers;
    // Sub-channel rows whose parent the model did not know yet.
    FolderGroups m_pendingFolders;
    QTimer m_delayTimer;
    // The delayed add's last pass, after the client said to stop.
    QTimer m_lastPassTimer;
    bool m_delayStarted = false;
    uint32_t m_receptionSid = 0;
    bool m_bigChannel = false;
    bool m_stopAfterPass = false;
    int m_translatedRow = 0;
    QMap<quint32, int> m_pagePositions;
    int m_begin = 0;
    uint32_t m_viewCount = kDefaultViewCount;

    // The page requests sent last and the window and rows they were sent for.
    std::vector<UserPageRequest> m_lastRequests;
    WindowKey m_lastRequestKey;
    // Within one operation each folder's channel data is read once.
    int m_operationDepth = 0;
    QHash<UID_T, uint32_t> m_innerCounts;
};
