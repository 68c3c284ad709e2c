// The page object "ChannelMicrophone": the microphone queue as the own user sees it.
// Pages get one map, the panel (is the queue controlled, may I join, what may I do as a
// manager, am I in it), pass the queue requests on, and receive the client's queue events.
//
// Unlike the other channel objects it does not wait for the join: the first
// queryMicrophoneInfo connects it to the client, and a failed attempt is tried again at
// the next call. It owns the queue's rows, "ChannelMicrophoneList". GUI thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtGlobal>
#include <cstdint>

#include "client/maixulist.h"
#include "client/uid.h"
#include "roomweb/channel/base/lumochannelobject.h"

class IUserInfoChange;
class LumoChannelMicrophoneList;

// What the panel map says; a fresh record holds the values given here.
struct MicrophonePanelInfo {
    bool isKongMai = false;
    bool isAllowMaixu = false;
    bool canEditChannelMessage = false;
    bool canShowAsManager = false;
    bool canDisableQueue = false;
    bool canAllowQueue = false;
    bool canMuteQueue = false;
    bool canUnmuteQueue = false;
    bool bVoiceInFree = false;
    // 0 the own user may join the queue, 1 the checker allows it but the sub-channel's
    // guest limit does not, 2 the checker does not allow it.
    int canJoinMic = 2;
    int channelStyle = 0;
    bool amIInMaixu = false;
    bool webJoinedMaixu = false;
    // What it was computed for; the map takes both afresh.
    uint32_t sid = 0;
    uint64_t uid = 0;
};

class LumoChannelMicrophone : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelMicrophone(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelMicrophone() override;

    // Connects once, publishes the queue's rows and the panel, and asks for the panel's
    // permissions again.
    Q_INVOKABLE void queryMicrophoneInfo();
    // The queue requests: true when passed on to the client.
    Q_INVOKABLE bool joinMicrophoneList();
    Q_INVOKABLE bool leaveMicrophoneList();
    Q_INVOKABLE bool controlMicrophoneList();
    Q_INVOKABLE bool openMicrophoneList();
    Q_INVOKABLE bool forbidMicrophoneList();
    Q_INVOKABLE bool allowMicrophoneList();
    // Asks for the queue mode (0 free, 1 chairman, 2 queue) of the current sub-channel;
    // false for other modes. The stored mode follows when the client reports the change.
    Q_INVOKABLE bool changeMicrophoneStyle(int style);
    Q_INVOKABLE int currentChannelStyle();
    Q_INVOKABLE int getMaiXuStyle();
    // Marks the own user's first join from a page ("misc/Channel/webJoinedMaixu" = "1").
    Q_INVOKABLE void writeFirstQueueSetting();
    Q_INVOKABLE qreal currentSpeaker();
    Q_INVOKABLE bool currentSpeakerIsSelf();
    // Whether the current speaker's role is 255.
    Q_INVOKABLE bool currentSpeakerIsOW();
    Q_INVOKABLE QVariantList currentMaiXuList();
    Q_INVOKABLE void replyMutiMaiInvite(qreal uid, bool accept);

    // The timer that keeps leaving disabled for a while after the own user joined.
    const QTimer& leaveTimer() const { return m_leaveTimer; }

signals:
    void setMicrophoneInfo(QVariantMap map);
    void setMicrophoneTime(quint32 time);
    void setLeaveMaixuStatus(bool enable);
    void pushToMaixu(qreal uid);
    void leaveFromMaixu(qreal uid);
    void sendGrapeRes(quint32 res, qreal toUid, quint32 grapeSource);
    void multiMaiInvited(qreal invitor);
    void multiMaiChanged(qreal adminUid, qreal userId, bool beAdded);

public slots:
    // The grab result of the client's microphone-list widget. Its uid is declared
    // quint64 as the widget's signal is: Qt matches the texts of a signature, so a UID_T
    // here would never connect to it.
    void on_sigSendGrapeRes(quint32 res, quint64 toUid, quint32 grapeSource);
    void on_enableLeaveTimeout();
    void on_multiMaiInvited(UID_T invitor);
    void on_multiMaiChanged(UID_T adminUid, UID_T userId, bool beAdded);

private:
    bool _reload();
    bool _connectSignals();
    void _connectGrabResult();
    // Asks the checker for the panel's permissions; the panel is computed when it
    // answers, or at once when it answers only synchronously.
    void _refreshPermissions();
    void _emitPanelInfo();
    MicrophonePanelInfo _computePanel() const;
    // A queue request, logged with its verb: false without the queue.
    bool _request(const char* where, const char16_t* verb, const char* what,
                  void (ILumoChannelMaiXuList::*call)());

    void _on_checkResult(uintptr_t cookie);
    void _on_usersInfoChanged(IUserInfoChange* change);
    void _on_informationChanged();
    void _on_maiXuModeChanged(uint64_t uid, int mode);
    void _on_added(QList<UID_T> uids);
    void _on_removed(QList<UID_T> uids);
    void _on_cleared();
    void _on_reset(QList<UID_T> uids);
    void _on_controlled(UID_T admin);
    void _on_released(UID_T admin);
    void _on_allowed(UID_T admin);
    void _on_forbidden(UID_T admin);
    // A manager controlled, released, allowed or forbade the queue.
    void _on_managerAction(const char* action, UID_T admin);
    void _on_queueTime(quint32 time);

    QPointer<LumoChannelMicrophoneList> m_queueModel;
    int m_channelStyle = 0;
    QSet<UID_T> m_queueMembers;
    MicrophonePanelInfo m_panel;
    QTimer m_leaveTimer;
    quint32 m_queueTime = 0;
    bool m_inited = false;
    // Names this object's permission checks to the checker.
    const uintptr_t m_cookie;
};
