// The usual stand-in client (see ClientTest) with a configuration centre, and a fresh app
// for each test; the app and the component root are let go afterwards, before the
// stand-ins are reset.
#pragma once

#include "client/testing.h"
#include <QTemporaryDir>

#include "farobject/testing.h"
#include "gexfw/testing.h"
#include "kzbase/testing.h"
#include "kzutility/testing.h"
#include "lumocefcore/testing.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/host/comroot.h"
#include "tests/support/clientfixture.h"
#include "win32/testing.h"

// Tests make the app the way the exports do, here only; the code under test finds it
// through RoomwebApp::current().
inline RoomwebApp* makeApp() {
    return RoomwebApp::instance();
}

class AppTest : public ClientTest {
protected:
    AppTest() {
        client::testing::setServiceInterface<ILumoConfigCenter>("com.lumo.commonservice",
                                                                configCenter);
        // Channel entries keep the pages' storage beside the client's cache: the test's own.
        kzutility::testing::setCachePath(cacheDir.filePath("cache").toStdWString());
    }
    ~AppTest() override {
        RoomwebApp::destroy();
        ComRootHolder::release();
    }

    // The test's app, made on the first call.
    RoomwebApp* app() { return makeApp(); }

    comptr<client::testing::ConfigCenter> configCenter =
        client::testing::make<client::testing::ConfigCenter>();
    QTemporaryDir cacheDir;
};
