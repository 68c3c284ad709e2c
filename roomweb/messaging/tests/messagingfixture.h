// The usual stand-in client (see ClientTest) where every new instance of the component
// "com.lumo.serviceconnection" is a stand-in connection of its own, kept in `made` in
// the order made, with the client's ticket service and test switches on their services.
#pragma once

#include <string>
#include <vector>

#include "client/testing.h"
#include "kzbase/testing.h"
#include "tests/support/clientfixture.h"

class MessagingTest : public ClientTest {
protected:
    MessagingTest() {
        kzbase::testing::setComponentFactory("com.lumo.serviceconnection", [this] {
            comptr<client::testing::ServiceConnection> c =
                client::testing::make<client::testing::ServiceConnection>();
            c->ready = connectionsReady;
            c->nextConnection = firstHandle;
            made.push_back(c);
            c->AddRef();
            return static_cast<IUnk*>(static_cast<ILumoServiceConnectionEx*>(c.get()));
        });
        client::testing::setServiceInterface<ILumoZABTicket>("com.lumo.commoncomponentlevelservice",
                                                             ticket);
        client::testing::setServiceInterface<ILumoTestConfig>("com.lumo.commonservice", testConfig);
    }

    // The calls of the connection made index-th, as the stand-in records them.
    QStringList connectionCalls(size_t index = 0) const {
        return index < made.size() ? made[index]->calls.calls() : QStringList();
    }

    // What connections made from now on answer for isReady, and their first handle.
    bool connectionsReady = true;
    uint32_t firstHandle = 1;
    std::vector<comptr<client::testing::ServiceConnection>> made;
    comptr<client::testing::ZabTicket> ticket = client::testing::make<client::testing::ZabTicket>();
    comptr<client::testing::TestConfig> testConfig =
        client::testing::make<client::testing::TestConfig>();
};
