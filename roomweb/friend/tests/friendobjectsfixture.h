// The friend module's page objects over the usual client (FriendTest), with the app (not
// joined until a test joins it), the client's ticket service, a cache and folders of the
// test's own, and a plain parent that stands for the root: "Friend" is made under it, and
// a test may give it a "WindowsApi" and a "Channel" with links.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "client/testing.h"
#include "gexfw/testing.h"
#include "kzutility/testing.h"
#include "roomweb/core/ipctextlinks.h"
#include "roomweb/friend/friendmodlue.h"
#include "roomweb/friend/tests/friendfixture.h"
#include "tests/support/appfixture.h"
#include "tests/support/fakewindowsapi.h"

// The channel's links as the bridge reaches them: records every text sent, by program,
// and delivers texts as the links' signal does.
class FakeLinks : public QObject, public IpcTextLinks {
    Q_OBJECT
    Q_INTERFACES(IpcTextLinks)
public:
    explicit FakeLinks(QObject* parent = nullptr) : QObject(parent) {}
    void sendIpcMessage(QString clientApp, QString msg) override {
        sent.push_back(clientApp.toStdString() + " " + msg.toStdString());
    }
    void deliver(const std::string& text) { emit ipcCopydataMessage(QString::fromStdString(text)); }

    // "<program> <text>" per text sent, in order.
    std::vector<std::string> sent;

signals:
    void ipcCopydataMessage(const QString& msg);
};

// The file server's answers to an upload, and the address each gives the page.
struct UploadReplyCase {
    const char* name;
    bool success;
    QByteArray body;
    QString url;
    bool notJsonLogged;  // "图片上次返回参数无效: "
};
inline std::vector<UploadReplyCase> uploadReplyCases() {
    const QByteArray stored = R"({"url":"https://fs.example/a.png"})";
    return {
        {"with url", true, stored, QStringLiteral("https://fs.example/a.png"), false},
        {"without url", true, R"({"code":0})", QString(), false},
        {"not JSON", true, "abc", QString(), true},
        {"failed", false, stored, QString(), false},
    };
}

class FriendObjectTest : public FriendTest {
protected:
    FriendObjectTest() {
        client::testing::setServiceInterface<ILumoConfigCenter>("com.lumo.commonservice",
                                                                configCenter);
        client::testing::setServiceInterface<ILumoZABTicket>("com.lumo.commoncomponentlevelservice",
                                                             zabTicket);
        kzutility::testing::setCachePath(dir.filePath("cache").toStdWString());
    }
    ~FriendObjectTest() override {
        parent.reset();
        RoomwebApp::destroy();
    }

    // The app's channel entry is joined from now on.
    void joinApp() { makeApp()->_handleInitialJoin(kSid); }
    // "Friend" under the parent, made and initialised as the root does.
    FriendModlue* makeFriend() {
        auto* made = new FriendModlue(parent.get());
        made->init();
        return made;
    }
    // The object "Friend" publishes under `name`; null when it publishes none.
    static QObject* child(QObject* friendObject, const char* name) {
        return friendObject->property(name).value<QObject*>();
    }
    // The application-data folder that a "WindowsApi" beside "Friend" reports.
    QString giveAppData() {
        const QString folder = dir.filePath(QStringLiteral("roaming"));
        new FakeWindowsApi(parent.get(), folder);
        return folder;
    }
    // A "Channel" beside "Friend" with its links.
    FakeLinks* giveChannelLinks() {
        auto* channel = new QObject(parent.get());
        channel->setObjectName(QStringLiteral("Channel"));
        return new FakeLinks(channel);
    }

    QTemporaryDir dir;
    comptr<client::testing::ConfigCenter> configCenter =
        client::testing::make<client::testing::ConfigCenter>();
    comptr<client::testing::ZabTicket> zabTicket =
        client::testing::make<client::testing::ZabTicket>();
    std::unique_ptr<QObject> parent = std::make_unique<QObject>();
};
