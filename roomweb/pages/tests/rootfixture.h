// A root object over the usual stand-in client with the services behind its page
// services; the root is made without an app, as a test needs it, and pages' calls go
// through its meta-object as the JavaScript binding's do.
#pragma once

#include <QMetaObject>
#include <QSharedPointer>
#include <memory>

#include "client/testing.h"
#include "roomweb/host/comroot.h"
#include "roomweb/pages/lumoroot.h"
#include "tests/support/clientfixture.h"
#include "tests/support/qtprint.h"

class RootTest : public ClientTest {
protected:
    ~RootTest() override {
        root.reset();
        ComRootHolder::release();
    }

    // The root's page service of that name; null before init.
    QObject* service(const char* name) const { return root->findChild<QObject*>(name); }
    void init() { root->init(ComRootHolder::get()); }

    client::testing::PageServices services = client::testing::installPageServices();
    std::unique_ptr<LumoRoot> root = std::make_unique<LumoRoot>();
};
