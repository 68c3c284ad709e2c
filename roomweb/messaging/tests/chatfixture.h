// The chat object "ChannelMessage" over the usual stand-in client (see ClientTest) with
// the chat's services, made under a plain object that stands for the channel. No app
// exists until a test joins it (joinApp), so the object waits for "channelBeenJoined"
// unless the test joins first. The client's cache and the system's temporary folder are
// folders of the test's own; the current bubble and the bubble list come from the stored
// setting and the cache file when the test gives them before the join.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

#include "client/testing.h"
#include "gexfw/testing.h"
#include "roomweb/messaging/lumochannelbubble.h"
#include "roomweb/messaging/lumochannelmessage.h"
#include "tests/support/appfixture.h"
#include "tests/support/testfiles.h"

class ChatTest : public AppTest {
protected:
    ~ChatTest() override { m_message.reset(); }

    // The app's channel entry is joined from now on.
    void joinApp() { app()->_handleInitialJoin(kSid); }
    // The client's named event of the channel's join.
    void fireJoined() { client.debus->fire("ChannelService", "channelBeenJoined", {}); }
    // The chat object, made on the first call.
    LumoChannelMessage& message() {
        if (!m_message)
            m_message = std::make_unique<LumoChannelMessage>(&channel, ::getComRoot());
        return *m_message;
    }
    // The chat object made and wired, as after the channel's join.
    LumoChannelMessage& joined() {
        LumoChannelMessage& made = message();
        fireJoined();
        return made;
    }
    // The bubble in use as the client's setting keeps it; read at each join.
    void storeCurrentBubble(quint32 id) {
        gexfw::testing::setSettingValue("config", "config/skin/curchannelbubbleskinid",
                                        QString::number(id));
    }
    // The user's bubbles as the cache file keeps them ({"id": n, "name": "b<n>"} each);
    // read at each join.
    void cacheBubbles(std::initializer_list<int> ids) {
        QByteArray list;
        for (int id : ids)
            list += (list.isEmpty() ? "" : ",") +
                    QStringLiteral(R"({"id":%1,"name":"b%1"})").arg(id).toUtf8();
        const QString path = LumoChannelBubble::cacheFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"code":0,"data":{"bubbleDtos":[)" + list + "]}}");
    }

    // A file of the test's folder with `bytes`; its path.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        return writeTestFile(files.filePath(name), bytes);
    }
    // A picture of one colour saved in the test's folder, its format from the name.
    QString writePicture(const QString& name, int width, int height, QRgb colour = 0xff3366cc) {
        return writeTestPicture(files.filePath(name), width, height, colour);
    }
    // The files in the folder "Lumo" of the system's temporary folder.
    QStringList temporaryFiles() const {
        return QDir(QDir::tempPath() + "/Lumo").entryList(QDir::Files);
    }

    client::testing::ChatServices chat = client::testing::installChatServices();
    QTemporaryDir files;
    SystemTempFolder temp{files.filePath("systemp")};
    QObject channel;

private:
    std::unique_ptr<LumoChannelMessage> m_message;
};
