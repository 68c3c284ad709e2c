// A test with a stand-in client installed, the base of every fixture that needs one: the
// host-access fixture, the app fixtures and the page objects' fixtures.
//
// By default the client is in a channel as most tests want it (see usualClient). A test
// that needs another one passes its own builder:
//
//     class EmptyChannelTest : public ClientTest {
//     protected:
//         EmptyChannelTest() : ClientTest(client::testing::ClientBuilder().channel(4100)) {}
//     };
//
// and changes the client's objects as it goes (`client.channel->asid = 520`). Every
// stand-in is reset after each test, so nothing needs undoing.
#pragma once

#include <gtest/gtest.h>

#include "client/testing.h"
#include "tests/support/logcapture.h"

class ClientTest : public ::testing::Test {
protected:
    static constexpr uint64_t kMyUid = 50001;
    static constexpr uint64_t kOtherUid = 50002;
    static constexpr uint64_t kThirdUid = 50003;
    static constexpr uint32_t kSid = 88001;
    static constexpr uint32_t kSubSid = 88002;
    static constexpr uint32_t kTemplateId = 7;

    // Channel 88001 with its sub-channel 88002 on template 7; three users in it, the own
    // user 50001 among them.
    static client::testing::ClientBuilder usualClient() {
        return client::testing::ClientBuilder()
            .channel(kSid)
            .subChannel(kSubSid, kTemplateId)
            .users(
                {{kMyUid, L"Morning Lark"}, {kOtherUid, L"Evening Owl"}, {kThirdUid, L"Night Jar"}})
            .me(kMyUid);
    }

    ClientTest() : ClientTest(usualClient()) {}
    explicit ClientTest(const client::testing::ClientBuilder& builder)
        : client(builder.install()) {}

    client::testing::Client client;
    LogCapture log;
};
