// The chat-bubble state of this client's user: the bubble now in use and the
// descriptions of the bubbles the user owns. Both come from the chat-bubble web service
// (each request waits for an account ticket); the list is kept in a cache file and the
// current id in the client setting "config/skin/curchannelbubbleskinid", and changes
// pushed by the back end over a service connection of its own are followed.
//
// The chat object "ChannelMessage" makes one as its child and calls init each time the
// channel is joined; the chat's conversions ask it for descriptions and payload ids. It
// has no name and is no page's property. Request URLs carry the ticket and are never
// logged. GUI thread only; the client delivers its notices and HTTP answers there.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QVariantMap>
#include <cstdint>
#include <optional>
#include <string>

#include "client/serviceconnection.h"
#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"

class LumoChannelBubble : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // The kinds of pending request.
    enum Request { BubbleList = 0, CurrentBubble = 1 };

    LumoChannelBubble(QObject* parent, IKZComRoot* comRoot);
    ~LumoChannelBubble() override;

    // Connects the ticket notice, makes the push connection once, asks for the list and
    // the current bubble, and loads the cached list and the stored current id.
    void init();
    // The description of the bubble; empty for an unknown one, which asks for the list
    // again (once per id).
    QVariantMap bubbleInfo(quint32 bubbleId);
    quint32 getBubbleIdFromPayload(const QString& payload) const;
    quint32 currentBubbleId() const { return m_currentBubbleId; }

    // The cache file of the bubble list.
    static QString cacheFilePath();

    // The client's notices.
    void on_getZABTicket(uintptr_t requester, const std::wstring& ticket);
    void on_getConnectionDataArrivedSignal(uint32_t handle, const std::string& data);

signals:
    void bubbleChanged(quint32 bubbleId);

public slots:
    void on_queryCurrentUsedBubble_done(bool succeed);
    void on_queryUserBubbleList_done(bool succeed);

private:
    // The body of a reply that succeeded, logged under the request's name; none for a
    // failure or a call from anyone but a response.
    std::optional<QByteArray> _replyBody(bool succeed, const char* request);
    void _requestTicket(int kind);
    // Replaces the list from a reply, or from the cache file when `bytes` is empty; false
    // (the list unchanged) when it holds no good list.
    bool _parseBubbleList(const QByteArray& bytes);
    void _storeCurrentBubbleId();
    bool _testSwitch(const char* key) const;

    comptr<IKZComRoot> m_comRoot;
    comptr<ILumoServiceConnectionEx> m_serviceConnection;
    uint32_t m_handle = 0;
    QList<int> m_pending;
    quint32 m_currentBubbleId = 0;
    QMap<quint32, QVariantMap> m_bubbleList;
    QSet<quint32> m_retried;
};
