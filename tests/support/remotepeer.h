// The other process's side of the remote windows, within a test: a stand-in remote
// window service published on that process's node, which the app's client finds through
// the client's service centre. The calls that reach it are read from the remote-object
// stand-in (farobject::testing::callsReceived); what it answers to an open request is
// set by the test.
//
// The centre must be there before the app makes its client: call hostCentre() (or build
// the client with ClientBuilder().serviceCentre()) first, publish() when the other
// process comes up.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTest>
#include <QVariantMap>
#include <memory>
#include <string>

#include "client/testing.h"
#include "farobject/qt4farobjectnode.h"
#include "farobject/testing.h"
#include "roomweb/host/remoteobjectnodes.h"
#include "roomweb/pages/lumoremotewindowserviceclient.h"

class FakeWindowService : public QObject {
    Q_OBJECT
public:
    FakeWindowService() { setObjectName(QStringLiteral("remoteowindowservice")); }

    QVariantMap openAnswer{{QStringLiteral("windowId"), 9},
                           {QStringLiteral("windowHandle"), 77u},
                           {QStringLiteral("cefId"), 3},
                           {QStringLiteral("isOsr"), true},
                           {QStringLiteral("isSuc"), true}};

    Q_INVOKABLE QVariantMap openBrowserWindow(QVariantMap, bool) { return openAnswer; }
    Q_INVOKABLE void sendMessage(int, int, QString) {}
    Q_INVOKABLE void broadCastMessage(int, QString) {}
    Q_INVOKABLE void closeOtherWindow(int) {}
    Q_INVOKABLE void showWindow(int, bool) {}
    Q_INVOKABLE void topMostWindow(int, bool) {}
    Q_INVOKABLE void moveWindow(int, int, int) {}
    Q_INVOKABLE void resizeWindow(int, int, int) {}
    Q_INVOKABLE void closeWindows(QVariantList) {}
    Q_INVOKABLE void reloadIgnoreCache(int) {}

signals:
    void pageErrored(int windowId, QString failedUrl, int statusCode);
};

struct RemotePeer {
    explicit RemotePeer(std::string nodeName = "lumocefosr") : nodeName(std::move(nodeName)) {}

    static void hostCentre() { client::testing::hostServiceCentre(); }

    // The other process comes up: its node publishes the service.
    void publish() {
        node = std::make_unique<weftrpc::Qt4FarObjectNode>(
            serviceCenterConnectionString().toStdString(), nodeName, "alpc");
        node->registerObject(&service);
    }

    // Runs the event loop until the wrapper holds the service object.
    static bool reachedBy(LumoRemoteWindowServiceWrapper* wrapper) {
        return wrapper &&
               QTest::qWaitFor([wrapper] { return wrapper->remoteObjectId() != 0; }, 5000);
    }

    // Runs the event loop until `count` calls reached the service; the calls.
    static QStringList waitForCalls(int count) {
        (void)QTest::qWaitFor(
            [count] { return farobject::testing::callsReceived().size() >= count; }, 5000);
        return farobject::testing::callsReceived();
    }

    std::string nodeName;
    FakeWindowService service;
    std::unique_ptr<weftrpc::Qt4FarObjectNode> node;
};
