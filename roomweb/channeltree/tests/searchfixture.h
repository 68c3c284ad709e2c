// The user search on a channel of the stand-in client (channel 88001, sub-channel 88002,
// the own user 50001 only), with short ways to add members and to read the page's
// signals.
#pragma once

#include <QByteArray>
#include <QSignalSpy>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <string>

#include "client/testing.h"
#include "client/usertable.h"
#include "roomweb/channeltree/search/lumochannelusersearch.h"
#include "roomweb/host/comservice.h"
#include "tests/support/clientfixture.h"
#include "tests/support/qtprint.h"

class UserSearchTest : public ClientTest {
protected:
    UserSearchTest()
        : ClientTest(
              client::testing::ClientBuilder().channel(kSid).subChannel(kSubSid).me(kMyUid)) {}

    // A member in the sub-channel, in the user table after those of smaller uids; the
    // table tells of it as the client's does.
    client::testing::PropBag& member(uint64_t uid, const std::wstring& nick) {
        client::testing::PropBag& bag =
            client.users->addUser(uid).setString(L"strNickname", nick).setUInt32(L"dwPid", kSubSid);
        tableChanged(0);
        return bag;
    }

    // The user table's change notice of `kind` (0 added, 1 removed, 2 updated).
    void tableChanged(int kind) {
        client.users->deliverUserTable(kind,
                                       client::testing::make<client::testing::RowSet>().get());
    }

    // The uids of the last searchFinished, in order.
    QList<quint64> foundUids() const {
        QList<quint64> uids;
        if (found.isEmpty())
            return uids;
        for (const QVariant& record : found.last().at(0).toList())
            uids << quint64(record.toMap().value("uid").toDouble());
        return uids;
    }

    // The ids text of delivered uids, in the order given.
    static QByteArray idsOf(std::initializer_list<quint64> uids) {
        QByteArray ids;
        for (quint64 uid : uids)
            ids += QByteArray::number(uid, 16).rightJustified(16, '0');
        return ids;
    }

    void handOff() { QMetaObject::invokeMethod(&search, "on_delayHandResult"); }
    void refresh() { QMetaObject::invokeMethod(&search, "on_updateUsers"); }

    QObject channel;
    comptr<IKZComRoot> root = com_service::getComRoot();
    LumoChannelUserSearch search{&channel, root.get()};
    QSignalSpy found{&search, &LumoChannelUserSearch::searchFinished};
    QSignalSpy unchanged{&search, &LumoChannelUserSearch::resultNoChanged};
    QSignalSpy huge{&search, &LumoChannelUserSearch::hugeChannelSearchFinished};
};
