// The private part of the new tree view over the usual stand-in client, whose top
// channel 88001 ("Lobby") holds the sub-channel 88002 ("Room") with the three usual
// users; with short ways to put rows in the client's tables, to raise its notices and to
// read the model's rows as text (treefixture.h).
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <initializer_list>
#include <string>

#include "client/testing.h"
#include "client/usertable.h"
#include "roomweb/channeltree/lumochanneltreenewviewprivate.h"
#include "roomweb/channeltree/tests/treefixture.h"
#include "tests/support/clientfixture.h"

// The sub-channels the tests name: the usual channel's top channel and its sub-channel
// (ClientTest's kSid and kSubSid), and two more.
inline constexpr uint32_t kLobby = 88001;
inline constexpr uint32_t kRoom = 88002;
inline constexpr uint32_t kHall = 88003;
inline constexpr uint32_t kAnnex = 88004;

class TreeFeedTest : public ClientTest {
protected:
    using PropBag = client::testing::PropBag;
    using Bags = std::initializer_list<comptr<PropBag>>;

    // The client's parent id of the top channel.
    static constexpr uint32_t kTop = 0xFFFFFFFFu;

    TreeFeedTest() : TreeFeedTest(usualClient()) {}
    explicit TreeFeedTest(const client::testing::ClientBuilder& builder) : ClientTest(builder) {
        qRegisterMetaType<UID_T>("UID_T");  // for spies on the private part's signals
        channelRow(kSid, kTop, L"Lobby");
        channelRow(kSubSid, kSid, L"Room");
    }

    // A sub-channel in the client's channel table.
    PropBag& channelRow(uint32_t sid, uint32_t pid, const std::wstring& name) {
        return client.channel->addSubChannel(sid)
            .setUInt32(L"dwPid", pid)
            .setString(L"strName", name);
    }
    comptr<PropBag> channel(uint32_t sid) const { return client.channel->subChannels.at(sid); }
    // A user in the client's user table; without a nick when `nick` is null.
    PropBag& userRow(uint64_t uid, uint32_t pid, const wchar_t* nick) {
        PropBag& bag = client.users->addUser(uid).setUInt32(L"dwPid", pid);
        if (nick)
            bag.setString(L"strNickname", nick);
        else
            bag.remove(L"strNickname");
        return bag;
    }
    comptr<PropBag> user(uint64_t uid) const { return client.users->users.at(uid); }
    // A bag apart from the tables (a row as it was before an update).
    static comptr<PropBag> detachedUser(uint64_t uid, uint32_t pid) {
        comptr<PropBag> bag = client::testing::make<PropBag>();
        bag->setUInt64(L"dwUid", uid).setUInt32(L"dwPid", pid);
        return bag;
    }

    // Makes the private part as the view does (the view a child of the channel object)
    // and initialises it.
    LumoChannelTreeNewViewPrivate& start() {
        d = new LumoChannelTreeNewViewPrivate(view);
        d->init();
        return *d;
    }

    // The client's notices.
    void channels(int kind, Bags rows) {
        client.channel->deliverChannelTable(kind, client::testing::RowSet::of(rows).get());
    }
    void users(int kind, Bags rows) {
        client.users->deliverUserTable(kind, client::testing::RowSet::of(rows).get());
    }
    void usersUpdated(Bags rows, Bags before) {
        client.users->deliverUserTable(2, client::testing::RowSet::of(rows).get(),
                                       client::testing::RowSet::of(before).get());
    }

    QString rows() const { return treeRowsText(d->model()); }
    // A timer's timeout as its event brings it: a single-shot timer is no longer active.
    static void fire(QTimer* timer) {
        if (timer->isSingleShot())
            timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
    }
    QTimer* delayTimer() const { return d->findChild<QTimer*>(QStringLiteral("delayAddTimer")); }
    QTimer* lastPassTimer() const {
        return d->findChild<QTimer*>(QStringLiteral("lastDelayAddTimer"));
    }

    QObject channelObject;
    QPointer<QObject> view = new QObject(&channelObject);
    QPointer<LumoChannelTreeNewViewPrivate> d;
};
