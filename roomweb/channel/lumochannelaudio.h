// The page object "ChannelAudio": the own user's audio state mirrored to pages and
// changed by them (speaker and microphone, their volumes, voice change, the speaking key
// and style), the own speak state worked out from the permission checker, the microphone
// queue and the own microphone switch, who is talking, the client's audio notices,
// recording, the accompaniment and the audio windows of the client.
//
// Unlike the other channel objects it waits for no join: nothing happens until a page
// calls initAudio, which makes the client connections once per object. Every client
// interface is looked up afresh at each use; a missing one turns the operation into a
// no-op. GUI thread only.
#pragma once

#include <windows.h>

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <cstdint>
#include <set>
#include <string>

#include "client/uid.h"
#include "gexfw/buttonclicked.h"
#include "roomweb/channel/base/lumochannelobject.h"

class GexFrameWindow;
class IUserInfoChange;

class LumoChannelAudio : public LumoChannelObject {
    Q_OBJECT
public:
    // The own speak state (speakState, and the last argument of speakStyleStateUpdated).
    enum SpeakState {
        MaySpeak = 0,        // the permission checker grants voice
        WaitingInQueue = 1,  // queued in a queue that is not controlled
        MayJoinQueue = 2,
        MayNotSpeak = 3,
        VoiceDisabled = 4,  // the own record disables the voice
        MicphoneOff = 5,    // the own microphone is switched off
    };

    LumoChannelAudio(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelAudio() override;

    Q_INVOKABLE void initAudio();
    Q_INVOKABLE void muteSpeaker();
    // 0 to 100; numbers outside are clamped.
    Q_INVOKABLE void speakerVolume(int volume);
    Q_INVOKABLE int getSpeakerVolume();
    Q_INVOKABLE void muteMicphone();
    Q_INVOKABLE void setMuteMicphone(bool mute);
    Q_INVOKABLE void setCanSwitchMuteMicphone(bool b);
    // 0 to 100; numbers outside are clamped.
    Q_INVOKABLE void micphoneVolume(int volume);
    Q_INVOKABLE void soundMixing();
    Q_INVOKABLE void speakStyle();
    Q_INVOKABLE QVariantMap getSpeakStateStyle();
    Q_INVOKABLE void karaoke();
    Q_INVOKABLE void record();
    // A plain file name in the record folder; any other text is refused.
    Q_INVOKABLE void recordCustomFileName(QString filename);
    Q_INVOKABLE void recordStopWithoutPrompt();
    Q_INVOKABLE bool setPlayer();
    Q_INVOKABLE bool voiceWizard();
    Q_INVOKABLE bool unmuteSysSpeaker();
    Q_INVOKABLE bool useNewDevice();
    Q_INVOKABLE bool getVoiceChange();
    Q_INVOKABLE void setVoiceChange(bool on);
    Q_INVOKABLE void setCanSwitchVoiceChange(bool b);
    Q_INVOKABLE bool isProSpeakerOn();
    Q_INVOKABLE void switchProSpeaker(bool on);
    Q_INVOKABLE QList<qreal> getTalkingUsers();
    Q_INVOKABLE bool isProVadOn();
    Q_INVOKABLE void switchProVad(bool on);
    Q_INVOKABLE void startKaraoke();
    Q_INVOKABLE void stopKaraoke();
    Q_INVOKABLE QString getRecordAudioSaveDir();

    // Forgets the device notice shown last, which all objects of the process share.
    static void resetDeviceNotices();

signals:
    void muteSpeakerUpdated(quint32 audioState);
    void speakerVolumeUpdated(quint32 volume);
    void muteMicphoneUpdated(quint32 audioState);
    void micphoneVolumeUpdated(quint32 volume);
    void micphoneStyleUpdated(quint32 micphoneStyle);
    void voiceChangeUpdated(quint32 state);
    void micphoneLevel(quint32 volume);
    void speakStyleStateUpdated(QString key, quint32 speakStyle, quint32 speakState);
    void accompanyStateUpdated(quint32 permitAccompany, quint32 accompanyState);
    void audioBannedUpdated(quint32 voiceBannedState);
    void recordUpdated(quint32 audioState);
    void talkingUpdated(quint32 audioState);
    void audioMessageTip(QVariantMap map);
    void usersTalkingUpdated(QList<qreal> uids);
    void userStopTalking(qreal uid);
    void selfStartTalking();
    void selfStopTalking();

public slots:
    void on_speakableUsersChanged(bool enable, UINT32 sid, UID_T admin, std::set<UID_T> uids);
    void on_checkAudioPermisson(quint64 resCode);
    void on_micphoneStyle();
    void on_selectedPlayer();
    void on_reposSubWindows();
    void on_recordRenameMsgBoxClick(ButtonClicked button);
    void on_recordRenameMsgBoxDestroyed(QObject* object);
    void on_channelLeft();
    void on_updateSpeakState();

private:
    // The audio logic's values (client sigslot receivers).
    void on_accompany(int value);
    void on_record(int value);
    void on_speaker(int value);
    void rule_micphone(int value, bool& veto);
    void on_micphone(int value);
    void on_voiceChange(int value);
    void on_speakerVolume(double value);
    void on_micphoneVolume(double value);
    void on_micphoneLevel(double level);
    void on_speakStyle(int style);
    void on_speakKey(std::wstring key);
    void on_talking(int value);
    void on_deviceEvent(int event);
    void on_audioNotice(int code, int type, QString text, QVariantList params);

    // Other client signals.
    void _on_sigFreeAudioEnableChangedSig(bool enable);
    void _on_sigRulerCheckerArrived(uintptr_t requester);
    void _on_usersInfoChanged(IUserInfoChange* change);
    void _on_channelInfoChanged();
    void _on_talkingUsersChanged(QList<uint64_t> uids);
    void _on_userStopTalking(UID_T uid);
    void _on_selfStartTalking();
    void _on_selfStopTalking();

    // Connections.
    void _replayValues();
    bool _initChannelAuido();
    bool _initAudioState();
    bool _connectBiz();
    void _disconnect();

    // The speak state.
    void _requestSpeakState();
    void _dealwithUpdateSpeakState();
    bool _canJoinMaixu();
    void _emitSpeakState();

    // Notices, recording and windows.
    void _emitTip(int code, int type, const QString& message, const QString& messageClick,
                  int enableClick);
    void _selectPlayer();
    void _recordFinished(const QString& path);
    void _activeRecord();

    int m_speakState = MaySpeak;
    bool m_micMuted = false;
    bool m_canSwitchMuteMicphone = true;
    QString m_renameText;
    bool m_renameConfirmed = false;
    bool m_permissionCheckSent = false;
    int m_bannedState = 0;
    bool m_isLimitedUser = false;
    bool m_limitedMuted = false;
    QPointer<GexFrameWindow> m_recordWindow;
    bool m_connected = false;
    QPoint m_recordPoint;
    bool m_recordNoPrompt = false;
    QString m_customRecordName;
    // Names this object as the requester of the checker's asynchronous checks.
    const uint32_t m_requester;
};
