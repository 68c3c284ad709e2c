// The stand-in client with every service in place and nothing in it yet, for the
// host-access code; the component root is let go after each test.
#pragma once

#include "client/testing.h"
#include "gexfw/testing.h"
#include "roomweb/host/comroot.h"
#include "tests/support/clientfixture.h"

class HostTest : public ClientTest {
protected:
    HostTest() : ClientTest(client::testing::ClientBuilder()) {}
    ~HostTest() override { ComRootHolder::release(); }
};
