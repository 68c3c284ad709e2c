// The older way for a page to draw the channel tree: instead of a tree of its own it
// mirrors the client's native tree widget "userListTree" of the channel window. Every
// 100 ms it reads a window of rows from the native tree (ids and info words), re-reads
// the display data of the users and sub-channels there, and emits viewChanged with what
// changed since the last emission. The page drives the window through the paged-view base
// (begin, count, total, setViewInfo), and the view moves the native tree to match.
//
// Made by the views object, which hands it to the page in a shared pointer; it lives as
// long as one is held, and owns its private part. The native tree is held guarded and
// forgotten when the channel is left. No object name. GUI thread only.
#pragma once

#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include "client/uid.h"
#include "roomweb/channeltree/views/lumochannelviewbase.h"

class LumoChannelTreeViewPrivate;
class LumoChannelViews;

class LumoChannelTreeView : public LumoChannelViewBase {
    Q_OBJECT
    Q_PROPERTY(QVariantMap viewInfo READ viewInfo)
public:
    explicit LumoChannelTreeView(LumoChannelViews* creator);
    ~LumoChannelTreeView() override;

    // The window last collected: "collectBegin", "begin", "count", "total", "idAndInfos"
    // and the maps of the rows last read, "userInfos" and "channelInfos".
    QVariantMap viewInfo() const;

signals:
    void viewChanged(uint collectBegin, uint begin, uint count, uint total,
                     QList<quint64> idAndInfos, QList<QVariant> userInfos,
                     QList<QVariant> channelInfos);
    void locatedUser(UID_T uid);
    void sendGrapeRes(quint32 res, UID_T toUid, quint32 grapeSource);
    void allFolderExpandStateChanged(bool isExpand);

public slots:
    void on_sigSendGrapeRes(quint32 res, UID_T toUid, quint32 grapeSource);
    void onAllFolderExpandStateChanged(bool isExpand);
    void on_channelLeft();

public:
    Q_INVOKABLE QList<quint64> idAndInfos();
    // Sends the whole window and every row's data again.
    Q_INVOKABLE void queryFullUpdate();
    // The native row of the user; -1 without the native tree.
    Q_INVOKABLE int getFolderIndex(UID_T uid);
    Q_INVOKABLE void expandFolder(uint row);
    Q_INVOKABLE void collapseFolder(uint row);
    Q_INVOKABLE void expandAllFolder();
    Q_INVOKABLE void collapseAllFolder();
    Q_INVOKABLE void locateUser(UID_T uid);
    Q_INVOKABLE void dropTree(quint64 sourceId, quint64 targetId, bool sourceIsFolder);
    Q_INVOKABLE void dropMultiUsers(QVariantList sourceItems, quint64 soureSid, quint64 targetSid);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    LumoChannelTreeViewPrivate* d() const;
};
