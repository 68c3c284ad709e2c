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

// Points the system's temporary folder (TMPDIR, Qt's temporary location and the Utility's
// "systemp") at `folder` for the object's life, so that a test's own files beside it lie
// outside every folder where pages may write.
class SystemTempFolder {
public:
    explicit SystemTempFolder(const QString& folder)
        : m_before(qgetenv("TMPDIR")), m_wasSet(qEnvironmentVariableIsSet("TMPDIR")) {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~SystemTempFolder() {
        if (m_wasSet)
            qputenv("TMPDIR", m_before);
        else
            qunsetenv("TMPDIR");
    }
    SystemTempFolder(const SystemTempFolder&) = delete;
    SystemTempFolder& operator=(const SystemTempFolder&) = delete;

private:
    QByteArray m_before;
    bool m_wasSet;
};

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
