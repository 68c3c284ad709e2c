// The page object "ChannelAdmin": the channel's managers as one sorted list, which a page
// shows through a window (setRange), each with its voice state, nick colour and speaking
// and typing rights kept current.
//
// The list follows the client's manager-list changes and who speaks; the rows of the
// window are read again every 500 ms. Publishing the window is postponed: requests less
// than 100 ms apart give one viewChanged 100 ms after the last, except that the 51st
// request of the process (counted over every instance) is published at once, once.
// Only the window and up to 50 rows on each side of it are ever converted. Its start
// waits for the channel to be joined. GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <cstdint>

#include "client/channelservice.h"
#include "roomweb/channel/admininfo.h"
#include "roomweb/channel/base/lumochannelobject.h"

class LumoChannelAdmin : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelAdmin(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelAdmin() override;

    // The window: rows begin to begin + count - 1. The window is published later; the up
    // to 50 rows just before and just after it go out at once.
    Q_INVOKABLE void setRange(uint begin, uint count);

    // The process-wide postponement as the process starts it: the next 51st request from
    // now is published at once. For tests, which run many lists in one process.
    static void resetForcedEmission();

signals:
    // The window: begin and count as last set, total the number of managers, and the
    // rows of the window that exist, in order.
    void viewChanged(uint begin, uint count, uint total, QList<QVariant> adminInfos);
    // Rows next to the window, starting at row begin.
    void additionalViewChanged(uint begin, QList<QVariant> adminInfos);

public slots:
    void on_speakingUsersChanged(QList<uint64_t> speakingUsers);
    void on_adminlistInfoUpdate();
    void om_emitSignalTimeout();

private:
    void _initialize() override;
    // A change of the client's manager list; takes over the references it came with.
    void _on_managerListChanged(int kind, IPropBagList* list, IUnk* other);
    void _handleManagerList(int kind, IPropBagList* list);
    AdminInfo _readAdminInfo(uint64_t uid) const;
    // Puts the uid at its place in the display order.
    void _place(uint64_t uid);
    bool _goesBefore(uint64_t a, uint64_t b) const;
    // Publishes the window now or later (see above).
    void _requestPublication();
    // The converted entries of rows [from, to), clamped to the list.
    QList<QVariant> _rows(int64_t from, int64_t to) const;

    QMap<uint64_t, AdminInfo> m_infos;
    QList<uint64_t> m_order;  // the uids of m_infos in display order
    uint32_t m_rangeBegin = 0;
    uint32_t m_rangeCount = 0;
    QSet<uint64_t> m_speaking;
    QTimer m_refreshTimer;
    QTimer m_emitTimer;
};
