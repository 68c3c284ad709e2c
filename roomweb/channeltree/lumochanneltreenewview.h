// The page object "ChannelTreeNewView": the channel panel's tree of sub-channels and
// users. The page draws a virtual scroll list itself; this object tells it which rows lie
// in and around its window (ids and info words, packed as hexadecimal text) and sends the
// display data of only the rows that changed since the page last heard of them. Pages
// also locate a user, expand and collapse folders, move users by drag and drop and read
// one user's display data through it.
//
// The channel object makes it with itself as parent; it is set on the channel as the
// dynamic property of its name. It owns its private part (the model and its feeding, the
// window, the moves), which starts on the page's first query. Nothing goes to the page
// until the page asks: the query calls start afresh, the fetch calls send what changed.
// GUI thread only: page calls, the client's events and the timers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSharedPointer>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

#include "client/uid.h"
#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/channeltree/lumochanneltreechannelinfo.h"
#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"

class LumoChannelTreeNewViewPrivate;

class LumoChannelTreeNewView : public LumoChannelObject {
    Q_OBJECT
public:
    explicit LumoChannelTreeNewView(QObject* channel);
    ~LumoChannelTreeNewView() override;

    // The id list of a window as pages read it: each value in lower-case hexadecimal,
    // zero-padded to at least `digits`, without separators; "0" for no values.
    static QByteArray idAndInfos(const QList<quint64>& rows, int digits);

signals:
    void locateUserMessageTip(QVariantMap map);
    void locatedUser(qreal uid);
    void allFolderExpandStateChanged(bool isExpand);
    void sendGrapeRes(quint32 res, qreal toUid, quint32 grapeSource);
    void viewChanged(uint topIndex, uint begin, uint total, QByteArray idAndInfos,
                     QList<QVariant> userInfos, QList<QVariant> channelInfos);
    void viewChanged2(uint topIndex, uint begin, uint total, QByteArray idAndInfos,
                      QList<QVariant> userInfos, QList<qreal> ssids);

public slots:
    void onAllFolderExpandStateChanged(bool bExpand);
    void onSendGrapeRes(quint32 res, UID_T toUid, quint32 grapeSource);
    void on_ExpandCollapseAllFolders(bool bExpand);
    void on_locatedUser(UID_T uid);

public:
    // The object whose dynamic properties "sid_<sid>" hold the channel maps that
    // updateTreeView publishes.
    Q_INVOKABLE QSharedPointer<QObject> getChannelTreeInfo();
    Q_INVOKABLE void queryItems();
    Q_INVOKABLE void updateItems();
    Q_INVOKABLE void requestItems();
    Q_INVOKABLE void fetchItems(uint overScanCount);
    Q_INVOKABLE void queryTreeView();
    Q_INVOKABLE void updateTreeView(uint overScanCount);
    Q_INVOKABLE void setViewCount(uint count);
    Q_INVOKABLE void setScrollInfo(int rowCount, qreal uid, bool bFolder);
    Q_INVOKABLE void locateUser(qreal uid);
    Q_INVOKABLE void expandFolder(qreal uid);
    Q_INVOKABLE void collapseFolder(qreal uid);
    Q_INVOKABLE void expandAllFolders();
    Q_INVOKABLE void collapseAllFolders();
    Q_INVOKABLE void dropTree(qreal sourceId, qreal targetId, bool bSourceFolder);
    Q_INVOKABLE int asyncMoveUser(qreal uid, qreal fromSid, qreal toSid);
    Q_INVOKABLE void dropMultiUsers(QVariantList sourceItems, qreal sourceId, qreal targetId);
    Q_INVOKABLE QVariantMap getUserInfo(qreal uid);

private:
    // The rows of one window run, and the part of them whose display data is sent.
    struct Window {
        qint64 innerBegin = 0;  // b
        qint64 innerEnd = 0;    // e50
        qint64 begin = 0;       // s
        qint64 end = 0;         // e
    };

    void _initializeOnce();
    void _clearCaches();
    // The page's locateUser, for a uid as the client has it.
    void _locateUser(UID_T uid);
    void _expandAllFolders();
    void _collapseAllFolders();
    void _dropTree(UID_T sourceId, UID_T targetId, bool sourceFolder);
    // The ids and info words of the window's rows against the last ones (empty when
    // nothing changed and the window did not move), the inner window's users and
    // channels, and the dirty channels kept to those in range.
    QList<quint64> _collectRows(const Window& window, bool sortChannels);
    QVariantList _userInfos();
    QVariantList _channelInfos(bool withDirty);
    QList<qreal> _publishChannels();
    // The window's rows to send: none when they and the window are as last sent.
    QList<quint64> _rowsToSend(QList<quint64> rows, bool moved);

    LumoChannelTreeNewViewPrivate* d;
    bool m_bigChannel = false;
    int m_lastBegin = 0;
    int m_lastTopIndex = 0;
    uint32_t m_fetchCount = 0;
    QList<quint64> m_lastRows;
    QList<UID_T> m_windowUsers;
    QList<UID_T> m_windowChannels;
    QSet<UID_T> m_dirtyChannels;
    // Previous and current rows, each list in ascending id order.
    std::vector<LumoChannelTreeNewViewUserInfo> m_userRecords[2];
    // What the user rows are read from, made at the first run that reads them.
    std::unique_ptr<UserRowSources> m_userSources;
    std::vector<LumoChannelTreeNewViewChannelInfo> m_channelRecords[2];
    QSharedPointer<QObject> m_channelInfoObject;
    // The sub-channels published on the channel-info object.
    QSet<UID_T> m_publishedChannels;
    bool m_initialised = false;
};
