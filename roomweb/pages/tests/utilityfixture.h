// A Utility object over the usual stand-in client with the services it asks, beside an
// app that holds the client's component root (preloaded: no channel entry). Each test
// makes its Utility objects with make(); they are deleted with their parent before the
// app goes.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QString>
#include <memory>

#include "client/testing.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "tests/support/appfixture.h"
#include "tests/support/systemtempfolder.h"

class UtilityTest : public AppTest {
protected:
    // The app with the component root, and a Utility object under `root`.
    LumoUtilityApi* start() {
        EXPECT_TRUE(app()->init(true));
        return make();
    }
    LumoUtilityApi* make() { return new LumoUtilityApi(root.get()); }

    client::testing::UtilityServices services = client::testing::installUtilityServices(client);
    client::testing::PageServices pages = client::testing::installPageServices();
    client::testing::EntryServices entry = client::testing::installEntryServices();
    // Stands in for the root object, the parent of the page services.
    std::unique_ptr<QObject> root = std::make_unique<QObject>();
};
