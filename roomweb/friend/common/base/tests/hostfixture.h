// A stand-in client with every service in place, dropped again after each test.
#pragma once

#include <gtest/gtest.h>

#include "client/testing.h"
#include "roomweb/friend/common/base/comroot.h"
#include "gexfw/testing.h"
#include "tests/support/logcapture.h"

class HostTest : public ::testing::Test {
protected:
    ~HostTest() override {
        client::testing::resetClient();
        ComRootHolder::release();
        gexfw::testing::resetBus();
    }

    client::testing::Client client = client::testing::installClient();
    LogCapture log;
};
