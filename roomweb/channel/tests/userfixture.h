// The usual stand-in client (see ClientTest) with the services that the user objects and
// display functions ask (see client::testing::UserServices), and small helpers to read
// what pages are handed. No app exists, so objects that wait for the join start when a
// test fires "channelBeenJoined".
#pragma once

#include <QList>
#include <QVariant>
#include <QVariantMap>
#include <initializer_list>
#include <vector>

#include "client/testing.h"
#include "tests/support/clientfixture.h"

class UserTest : public ClientTest {
protected:
    UserTest() = default;
    explicit UserTest(const client::testing::ClientBuilder& builder) : ClientTest(builder) {}

    // The record of a member, made when missing.
    client::testing::PropBag& user(uint64_t uid) { return client.users->addUser(uid); }

    // The uids of rows as pages get them.
    static std::vector<uint64_t> uidsOf(const QList<QVariant>& rows) {
        std::vector<uint64_t> uids;
        for (const QVariant& row : rows)
            uids.push_back(uint64_t(row.toMap().value(QStringLiteral("uid")).toDouble()));
        return uids;
    }
    // The uids from..to - 1.
    static std::vector<uint64_t> uidRange(uint64_t from, uint64_t to) {
        std::vector<uint64_t> uids;
        for (uint64_t uid = from; uid < to; ++uid)
            uids.push_back(uid);
        return uids;
    }

    client::testing::UserServices services = client::testing::installUserServices();
};
