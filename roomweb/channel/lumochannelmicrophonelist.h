// The page object "ChannelMicrophoneList": the rows of the channel's microphone queue in
// queue order, each with what a page needs to draw the entry. It follows the client's
// queue events, reads every row again every 500 ms, and always publishes the whole list.
//
// Made by the microphone panel ("ChannelMicrophone") as its child; it is set as a
// dynamic property on the panel's parent (the channel), beside the panel. Nothing is
// connected until the panel's first reload; a reload that cannot connect is tried again
// at the next one. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariantList>

#include "client/uid.h"
#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"
#include "roomweb/channel/maixuuserinfo.h"

class LumoChannelMicrophoneList : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    LumoChannelMicrophoneList(QObject* panel, IKZComRoot* comRoot);
    ~LumoChannelMicrophoneList() override;

    // The panel's reload: connects to the client once and publishes the whole list.
    void reload();

    // Announces the row of the first entry with that uid (viewLocateUser); nothing when
    // no row has it.
    Q_INVOKABLE void locateUser(qreal uid);

signals:
    // The whole list: begin 0, count 0, total the number of rows, one map per row.
    void viewChanged(uint begin, uint count, uint total, QVariantList data);
    void viewLocateUser(qreal uid, uint begin);
    // The uids of one added event, all of them in the event's order.
    void maixuListAdd(QList<qreal> uids);
    // The uids of one removed event, when at least one of them had a row.
    void maixuListRemove(QList<qreal> uids);
    // fromUid now stands right after toUid.
    void maixuListMove(qreal fromUid, qreal toUid);
    void maixuListRemoveAll();

public slots:
    // The periodic refresh: each row read again; the list published when a row changed.
    void on_maixuList_userUpdate();

private:
    bool _connectSignals();
    void _batchAddUsers(const QList<UID_T>& uids);
    // Row i read again for uid: true when it read well (and replaced the row).
    bool _updateUser(int index, UID_T uid);
    int _indexOf(UID_T uid) const;
    void _logFirstUser() const;
    void _publish();

    void _on_added(QList<UID_T> uids);
    void _on_removed(QList<UID_T> uids);
    void _on_moved(UID_T fromUid, UID_T toUid);
    void _on_cleared();
    void _on_reset(QList<UID_T> uids);
    void _on_pushedToMultiMai(UID_T uid, quint32 number);
    void _on_userChanged(UID_T uid, quint32 number);

    comptr<IKZComRoot> m_comRoot;
    QTimer m_refreshTimer;
    QList<MaixuUserInfo> m_rows;  // queue order
    bool m_inited = false;
};
