// A stand-in client with every service in place and a fresh app for each test; the app,
// the component root and every stand-in's records are dropped again afterwards.
#pragma once

#include <gtest/gtest.h>

#include "client/testing.h"
#include "client/testing_configcenter.h"
#include "roomweb/friend/common/base/comroot.h"
#include "farobject/testing.h"
#include "gexfw/testing.h"
#include "kzbase/testing.h"
#include "tests/support/logcapture.h"
#include "lumocefcore/testing.h"
#include "roomweb/roomwebapp.h"
#include "win32/testing.h"

class AppTest : public ::testing::Test {
protected:
    AppTest() {
        lumocefcore::testing::reset();
        farobject::testing::clearEvents();
        kzbase::testing::clearEventNotes();
        client.auth->uid = 50001;
        client.channel->sid = 88001;
        client.channel->subSid = 88002;
        // The current subchannel carries template id 7.
        client.channel->addSubChannel(88002).setUInt32(L"dwTemplateId", 7);
        // Registers the config center under the service name the client looks it up by.
        client::testing::setServiceInterface<ILumoConfigCenter>("com.lumo.commonservice",
                                                                configCenter);
    }
    // The app holds the component root, so it is destroyed before the root holder is released.
    ~AppTest() override {
        RoomwebApp::destroy();
        ComRootHolder::release();
        client::testing::resetClient();
        gexfw::testing::resetBus();
        win32::testing::reset();
        // Leaves the command line empty for the next test.
        win32::testing::setCommandLine(L"");
        lumocefcore::testing::reset();
    }

    client::testing::Client client = client::testing::installClient();
    comptr<client::testing::ConfigCenter> configCenter =
        client::testing::make<client::testing::ConfigCenter>();
    LogCapture log;
};
