// "ChannelAudio" over the usual stand-in client with the audio services and a microphone
// queue on the channel service, made under a plain parent; the own user is a member
// (role 50) with the speaker and microphone on. Every signal that pages hear
// is kept in `heard` as text, in order ("muteSpeakerUpdated(1)", "audioMessageTip(code=
// -1,type=1,message=...,messageClick=,enableClick=1)").
#pragma once

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <memory>

#include "client/testing.h"
#include "roomweb/channel/lumochannelaudio.h"
#include "tests/support/clientfixture.h"

class AudioTest : public ClientTest {
protected:
    static constexpr const char* kChannelService = "com.lumo.channelservice";

    AudioTest() {
        LumoChannelAudio::resetDeviceNotices();
        client::testing::setServiceInterface<ILumoChannelMaiXuList>(kChannelService, queue);
        client.users->setRole(kMyUid, kSubSid, 50);
        // A member with the speaker and microphone on.
        services.logic->speakerOn.set(1);
        services.logic->micphoneOn.set(1);
    }
    ~AudioTest() override { parent.reset(); }

    // The object, made on the first call.
    LumoChannelAudio* audio() {
        if (!m_audio) {
            m_audio = new LumoChannelAudio(parent.get(), ::getComRoot());
            listen(m_audio);
        }
        return m_audio;
    }
    LumoChannelAudio* initialized() {
        audio()->initAudio();
        heard.clear();
        return audio();
    }
    // The signals of one kind heard so far, e.g. "speakStyleStateUpdated".
    QStringList heardOf(const QString& name) const {
        return heard.filter(QRegularExpression(QStringLiteral("^") + name + QStringLiteral("\\(")));
    }
    // Runs the queued calls made so far, and deletes what was deleted later.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    client::testing::AudioServices services = client::testing::installAudioServices();
    comptr<client::testing::ChannelMaiXuList> queue =
        client::testing::make<client::testing::ChannelMaiXuList>();
    QStringList heard;
    std::unique_ptr<QObject> parent = std::make_unique<QObject>();

private:
    void listen(LumoChannelAudio* a);
    LumoChannelAudio* m_audio = nullptr;  // the parent's child
};
