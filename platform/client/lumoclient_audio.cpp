// "ChannelAudio" as a page uses it, driven through its meta-object by name as the
// JavaScript binding does. It links no code of roomweb.
#include "lumoclient_audio.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

#include "gexfw/framewindow.h"
#include "lumoclient_channel.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// Prints what the page hears.
class AudioPage : public QObject {
    Q_OBJECT
public slots:
    // Each slot prints the signal it is wired to in listen with that signal's name and arguments,
    // so the log reads as the calls a page's handlers would receive.
    void onSpeaker(quint32 state) { std::printf("    muteSpeakerUpdated(%u)\n", state); }
    void onSpeakerVolume(quint32 volume) { std::printf("    speakerVolumeUpdated(%u)\n", volume); }
    void onMicphone(quint32 state) { std::printf("    muteMicphoneUpdated(%u)\n", state); }
    void onMicphoneVolume(quint32 volume) {
        std::printf("    micphoneVolumeUpdated(%u)\n", volume);
    }
    void onSpeakState(QString key, quint32 style, quint32 state) {
        std::printf("    speakStyleStateUpdated(\"%s\", %u, %u)\n", qPrintable(key), style, state);
    }
    void onAccompany(quint32 permit, quint32 state) {
        std::printf("    accompanyStateUpdated(%u, %u)\n", permit, state);
    }
    void onRecord(quint32 state) { std::printf("    recordUpdated(%u)\n", state); }
    // A key missing from the map prints as 0 or an empty string, because an invalid QVariant
    // converts to those.
    void onTip(QVariantMap map) {
        std::printf("    audioMessageTip(code %d, \"%s\", \"%s\")\n", map.value("code").toInt(),
                    qPrintable(map.value("message").toString()),
                    qPrintable(map.value("messageClick").toString()));
    }
};

// The string-based SIGNAL/SLOT macros resolve both ends by name at run time, as a binding that
// knows only names does. A signature that does not match makes connect fail with a run-time
// warning, and that slot then never prints.
void listen(QObject* audio, AudioPage* page) {
    QObject::connect(audio, SIGNAL(muteSpeakerUpdated(quint32)), page, SLOT(onSpeaker(quint32)));
    QObject::connect(audio, SIGNAL(speakerVolumeUpdated(quint32)), page,
                     SLOT(onSpeakerVolume(quint32)));
    QObject::connect(audio, SIGNAL(muteMicphoneUpdated(quint32)), page, SLOT(onMicphone(quint32)));
    QObject::connect(audio, SIGNAL(micphoneVolumeUpdated(quint32)), page,
                     SLOT(onMicphoneVolume(quint32)));
    QObject::connect(audio, SIGNAL(speakStyleStateUpdated(QString, quint32, quint32)), page,
                     SLOT(onSpeakState(QString, quint32, quint32)));
    QObject::connect(audio, SIGNAL(accompanyStateUpdated(quint32, quint32)), page,
                     SLOT(onAccompany(quint32, quint32)));
    QObject::connect(audio, SIGNAL(recordUpdated(quint32)), page, SLOT(onRecord(quint32)));
    QObject::connect(audio, SIGNAL(audioMessageTip(QVariantMap)), page, SLOT(onTip(QVariantMap)));
}

// Of the SetWindowPos calls the win32 testing layer recorded, only those that set or clear the
// topmost state print. Moves and other z-order changes are skipped.
void showRaises() {
    for (const win32::testing::WindowPosCall& call : win32::testing::windowPosCalls()) {
        if (call.insertAfter == HWND_TOPMOST || call.insertAfter == HWND_NOTOPMOST)
            std::printf("    SetWindowPos(%s, flags 0x%x)\n",
                        call.insertAfter == HWND_TOPMOST ? "HWND_TOPMOST" : "HWND_NOTOPMOST",
                        call.flags);
    }
}

// `before` is a size of the window's call list taken earlier, so only calls made since then print.
// A value at or past the end prints nothing.
void showNewCalls(const ct::ChannelWindow& window, int before) {
    const QStringList calls = window.calls.calls();
    for (int i = before; i < calls.size(); ++i)
        std::printf("    the channel window was asked %s\n", qPrintable(calls[i]));
}

}  // namespace

void walkAudio(const ct::Client& client, ct::ChannelWindow& window) {
    // If any link of the chain Lumo, Channel, ChannelAudio is missing, for example when no entry
    // node is published, the walk returns without printing.
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    QObject* audio = channel ? channel->property("ChannelAudio").value<QObject*>() : nullptr;
    if (!audio)
        return;
    // Both fakes are registered under the one service name before the page touches the object, so
    // its calls through either interface land in these recorders.
    comptr<ct::ChannelAudioLogic> logic = ct::make<ct::ChannelAudioLogic>();
    comptr<ct::ChannelAudio> channelAudio = ct::make<ct::ChannelAudio>();
    ct::setServiceInterface<IChannelAudioLogic>("com.lumo.channelservice", logic);
    ct::setServiceInterface<ILumoChannelAudio>("com.lumo.channelservice", channelAudio);
    // installMaiXuList runs only while client.channel->maiXu is unset, so a list an earlier walk
    // left stays in place.
    if (!client.channel->maiXu)
        ct::installMaiXuList(client);
    client.ruler->namedAnswers["canVoice"] = true;
    // This preset state is what initAudio replays below: speaker state 0 (the later step says the
    // speaker was off), microphone state 1, volumes 0.6 and 0.8, speak key "F2" and style 3.
    logic->speakerOn.set(0);
    logic->micphoneOn.set(1);
    logic->speakerVolume.set(0.6);
    logic->micphoneVolume.set(0.8);
    logic->speakKey.set(L"F2");
    logic->speakStyle.set(3);

    AudioPage page;
    listen(audio, &page);
    std::printf("lumoclient: a page calls ChannelAudio.initAudio(); the state replayed:\n");
    // invokeMethod returns false and nothing prints if the object has no invokable method of this
    // name.
    QMetaObject::invokeMethod(audio, "initAudio");

    std::printf("lumoclient: the page moves the speaker volume to 35 (the speaker was off)\n");
    QMetaObject::invokeMethod(audio, "speakerVolume", Q_ARG(int, 35));

    std::printf("lumoclient: a headset is unplugged twice within 2000 ms\n");
    // The second 3 comes 800 ms of the fake tick count after the first, inside the 2000 ms the
    // message names. The 1 between them is set without advancing the clock.
    logic->deviceEvent.set(3);
    win32::testing::advanceTickCount(800);
    logic->deviceEvent.set(1);
    logic->deviceEvent.set(3);

    std::printf("lumoclient: the page plays the accompaniment, then mutes it\n");
    // The accompaniment is made ready before the first karaoke call. The two identical calls are
    // what the message calls playing and then muting.
    logic->accompanyReady.set(1);
    QMetaObject::invokeMethod(audio, "karaoke");
    QMetaObject::invokeMethod(audio, "karaoke");

    std::printf("lumoclient: the page records as \"evening.mp3\" and stops without a prompt\n");
    // The call count taken here makes showNewCalls print only what the recording and its stop ask
    // of the window.
    int before = window.calls.calls().size();
    QMetaObject::invokeMethod(audio, "recordCustomFileName", Q_ARG(QString, "evening.mp3"));
    QMetaObject::invokeMethod(audio, "recordStopWithoutPrompt");
    // The finished-recording notice is raised only after the stop call, with the file the client
    // reports having written.
    logic->audioNotice(4, 1, QString(), {0, "D:/Lumo/records/20261215-0203.mp3"});
    showNewCalls(window, before);
    // Queued events run before the name is read back, so anything the object posted in answer to
    // the notice has taken effect.
    QCoreApplication::processEvents();
    std::printf("    the record file is named \"%ls\"; no record window stays open\n",
                logic->recordFileName.get().c_str());

    std::printf("lumoclient: the page records again and the user stops it at (400, 300)\n");
    before = window.calls.calls().size();
    QMetaObject::invokeMethod(audio, "record");
    // The cursor is placed between the two record calls, so the second call, which stops the
    // recording, sees (400, 300).
    win32::testing::setCursorPos(400, 300);
    QMetaObject::invokeMethod(audio, "record");
    // The SetWindowPos record is emptied here, so showRaises lists only calls made in answer to
    // the notice below.
    win32::testing::clearWindowPosCalls();
    logic->audioNotice(4, 1, QString(), {0, "D:/Lumo/records/20261215-0204.mp3"});
    showNewCalls(window, before);
    QCoreApplication::processEvents();
    // The window's last sub-window is taken to be the record window. Nothing prints when the list
    // is empty or the last entry is null.
    if (!window.subWindows.isEmpty() && window.subWindows.last()) {
        const GexFrameWindow* record = window.subWindows.last();
        std::printf("    the record window (%dx%d) is shown at (%d, %d)\n", record->width(),
                    record->height(), record->x(), record->y());
    }
    showRaises();
}

#include "lumoclient_audio.moc"
