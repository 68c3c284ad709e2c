// The usual stand-in client with the user services and a microphone queue on the channel
// service, and the microphone objects made as the channel makes them, under a plain
// channel object. No app exists, so "MaixuList" connects when a test fires
// "channelBeenJoined".
#pragma once

#include <QList>
#include <QSignalSpy>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

#include "client/testing.h"
#include "roomweb/channel/lumochannelmicrophone.h"
#include "roomweb/channel/lumochannelmicrophonelist.h"
#include "roomweb/channel/tests/userfixture.h"
#include "tests/support/qtprint.h"

class MicrophoneTest : public UserTest {
protected:
    static constexpr UID_T kA = 61001;
    static constexpr UID_T kB = 61002;
    static constexpr UID_T kC = 61003;

    MicrophoneTest() {
        for (UID_T uid : {kA, kB, kC})
            user(uid).setString(L"strNickname", QStringLiteral("u%1").arg(uid).toStdWString());
    }
    ~MicrophoneTest() override { channel.reset(); }

    // The panel as the channel makes it.
    LumoChannelMicrophone* panel() {
        if (!m_panel)
            m_panel = new LumoChannelMicrophone(channel.get(), ::getComRoot());
        return m_panel;
    }
    // The queue's rows, found as pages find them.
    LumoChannelMicrophoneList* rows() {
        panel();
        return qobject_cast<LumoChannelMicrophoneList*>(
            channel->property("ChannelMicrophoneList").value<QObject*>());
    }
    // The list connected to a queue of `uids`.
    LumoChannelMicrophoneList* connectedRows(const QList<UID_T>& uids) {
        maiXu->queue = uids;
        rows()->reload();
        return rows();
    }

    // The uids of the last published list.
    static std::vector<uint64_t> lastUids(const QSignalSpy& views) {
        if (views.isEmpty())
            return {};
        return uidsOf(views.last().value(3).value<QVariantList>());
    }
    // The map of the last published list's row of `uid`.
    static QVariantMap lastRow(const QSignalSpy& views, UID_T uid) {
        for (const QVariant& row : views.last().value(3).value<QVariantList>()) {
            if (row.toMap().value(QStringLiteral("uid")).toDouble() == qreal(uid))
                return row.toMap();
        }
        return {};
    }

    comptr<client::testing::ChannelMaiXuList> maiXu = client::testing::installMaiXuList(client);
    std::unique_ptr<QObject> channel = std::make_unique<QObject>();

private:
    LumoChannelMicrophone* m_panel = nullptr;  // the channel's child
};
