// The friend module's tests: the usual client with the back-end services played by the
// test (client::testing::BackEnds), and helpers for frames.
//
// The configuration record and the service ids live for the whole process with no way
// back: a test that changes the record gets it restored afterwards, and a test that needs
// the process's first use of an id or of a table entry runs its body in a new run of the
// program (inFreshProcess).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/testing.h"
#include "roomweb/friend/module/friendconfig.h"
#include "roomweb/host/comroot.h"
#include "tests/support/clientfixture.h"

class FriendTest : public ClientTest {
protected:
    FriendTest() : FriendTest(usualClient()) {}
    explicit FriendTest(const client::testing::ClientBuilder& builder)
        : ClientTest(builder), backEnds(client::testing::installBackEnds()) {}
    ~FriendTest() override {
        mf::GConfig = m_savedConfig;
        ComRootHolder::release();
    }

    client::testing::BackEnds& backEnds;

private:
    const mf::GlobalConfig m_savedConfig = mf::GConfig;
};

namespace friendtest {

// "16 00 0a" for the bytes 0x16 0x00 0x0a, and back.
std::string hex(const std::string& bytes);
std::string unhex(const std::string& text);

// Runs `body` in a new run of this program, where the configuration record, the service
// table and the ids are as at start; its failures fail the calling test.
void inFreshProcess(const std::function<void()>& body);

}  // namespace friendtest
