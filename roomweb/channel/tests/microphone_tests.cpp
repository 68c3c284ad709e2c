// "ChannelMicrophone": the panel map and what it is computed from, connecting on the
// first query with its retry, the queue requests, the queue events with the leave timer,
// the queue mode, and the speaker questions.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMetaObject>
#include <QSignalSpy>
#include <functional>
#include <string>

#include "gexfw/framewindow.h"
#include "gexfw/settings.h"
#include "roomweb/channel/tests/microphonefixture.h"

namespace ct = client::testing;

namespace {

// Adds helpers to the microphone base: one connects the panel, one forces a fresh panel
// computation, and one reaches the sub-channel record.
class Microphone : public MicrophoneTest {
protected:
    // The panel once connected, with the permission checks answered at once.
    LumoChannelMicrophone* connectedPanel() {
        // The first query is what connects the panel to the queue, so tests that need queue events
        // call this before firing them.
        panel()->queryMicrophoneInfo();
        return panel();
    }
    // The map of a fresh computation.
    QVariantMap panelNow() {
        // The spy is attached before the trigger, so only the computation caused by the next line
        // is seen.
        QSignalSpy infos(panel(), &LumoChannelMicrophone::setMicrophoneInfo);
        // Calls the channel's information-changed notifier directly, which makes the panel compute
        // and emit its map.
        client.channel->informationChanged()();
        // Gives an empty map when nothing was emitted, so a test expecting values fails on them
        // instead of indexing an empty spy.
        return infos.isEmpty() ? QVariantMap() : infos.last().value(0).toMap();
    }
    // Adds or returns the record of sub-channel kSubSid, whose flags the join rules below read.
    ct::PropBag& subChannel() { return client.channel->addSubChannel(kSubSid); }
};

TEST_F(Microphone, WithoutTheChannelServiceThePanelHasItsFirstValuesAndWaits) {
    // Removed before the panel exists, so construction already finds no channel service and logs
    // "_construct: 0".
    ct::removeService("com.lumo.channelservice");
    QSignalSpy infos(panel(), &LumoChannelMicrophone::setMicrophoneInfo);
    QSignalSpy leave(panel(), &LumoChannelMicrophone::setLeaveMaixuStatus);
    // Without the service the query still computes once and publishes these starting values.
    panel()->queryMicrophoneInfo();
    ASSERT_EQ(infos.count(), 1);
    const QVariantMap expected = {
        {"isKongMai", false},
        {"isAllowMaixu", false},
        {"sid", 0u},
        {"uid", qreal(kMyUid)},
        {"canEditChannelMessage", false},
        {"canShowAsManager", false},
        {"canDisableQueue", false},
        {"canAllowQueue", false},
        {"canMuteQueue", false},
        {"canUnmuteQueue", false},
        {"bVoiceInFree", false},
        {"canJoinMic", 2},
        {"channelStyle", 0},
        {"amIInMaixu", false},
        {"webJoinedMaixu", true},
    };
    // sid is 0u because no channel service supplies a sub-channel, yet uid is still the own uid as
    // a qreal. canJoinMic is 2, the same value the checker refusing gives further down.
    EXPECT_EQ(infos[0][0].toMap(), expected);
    EXPECT_EQ(leave.count(), 1);
    // Leaving starts out enabled.
    EXPECT_TRUE(leave[0][0].toBool());
    EXPECT_TRUE(log.contains("LumoChannelMicrophone _construct: 0"));
}

TEST_F(Microphone, AFailedConnectionIsTriedAgainAtTheNextQuery) {
    // The channel information does not hand out the queue: the reload works, the
    // connections do not.
    client.channel->maiXu = nullptr;
    // The rows still reload and connect their 7 signals, but the panel's own connection fails and
    // is logged as 0.
    panel()->queryMicrophoneInfo();
    EXPECT_TRUE(log.contains("LumoChannelMicrophone _connectSignals: 0"));
    EXPECT_EQ(maiXu->nativeReceivers(), 7u) << "only the rows' connections";

    client.channel->maiXu = maiXu.get();
    // The next query retries the connection once the channel information hands the queue out
    // again.
    panel()->queryMicrophoneInfo();
    EXPECT_TRUE(log.contains("LumoChannelMicrophone _connectSignals: 1"));
    // The panel adds its 9 connections on top of the rows' 7.
    EXPECT_EQ(maiXu->nativeReceivers(), 7u + 9u);
    panel()->queryMicrophoneInfo();
    // A further query after a success adds none, and each panel signal has a single receiver.
    EXPECT_EQ(maiXu->nativeReceivers(), 7u + 9u);
    EXPECT_EQ(maiXu->receiversOf("2multiMaiInvited(UID_T)"), 1);
}

TEST_F(Microphone, ThePanelReadsTheQueueTheCheckerAndTheSetting) {
    maiXu->controlled = true;
    maiXu->joiningAllowed = true;
    maiXu->style = 2;
    maiXu->queue = {kOtherUid, kMyUid};
    // Only the named answers return true; canShowAsManager is not named and stays false.
    client.ruler->namedAnswers = {{"canEditChannelMessage", true}, {"canMuteQueue", true}};
    connectedPanel();
    QVariantMap map = panelNow();
    EXPECT_EQ(map.value("isKongMai"), true);
    EXPECT_EQ(map.value("isAllowMaixu"), true);
    // sid is the current sub-channel, and the checker is asked about it with the own uid, recorded
    // as subject(88002,50001).
    EXPECT_EQ(map.value("sid"), kSubSid);
    EXPECT_EQ(map.value("canEditChannelMessage"), true);
    EXPECT_EQ(map.value("canShowAsManager"), false);
    EXPECT_EQ(map.value("canMuteQueue"), true);
    EXPECT_EQ(map.value("channelStyle"), 2);
    // True because kMyUid is in the queue, even standing second.
    EXPECT_EQ(map.value("amIInMaixu"), true);
    EXPECT_EQ(map.value("webJoinedMaixu"), true);
    EXPECT_TRUE(client.ruler->calls.calls().contains("subject(88002,50001)"));

    // webJoinedMaixu stays true until this setting is written as "1"; the next computation then
    // gives false.
    panel()->writeFirstQueueSetting();
    EXPECT_EQ(KZSettings("misc").tagValue("misc/Channel/webJoinedMaixu", "0"), "1");
    EXPECT_EQ(panelNow().value("webJoinedMaixu"), false);
}

// Six cases. The checker refusing gives 2. A role-25 user held by a guest limit with
// dwGuestJoinMaiXu 0 gives 1. Every other case here gives 0, including the one with no sub-channel
// record at all.
TEST_F(Microphone, CanJoinMicWeighsTheCheckerTheRoleAndTheGuestLimit) {
    struct Case {
        const char* name;
        bool bag;
        bool checkerAllows;
        int role;
        bool guestLimit;
        uint32_t guestJoin;
        int canJoinMic;
        bool voiceInFree;
    };
    // clang-format off
    const Case cases[] = {
        {"guest held by the limit",   true,  true,  25, true,  0, 1, true},
        {"guests may join",           true,  true,  25, true,  3, 0, true},
        {"no guest limit",            true,  true,  25, false, 0, 0, true},
        {"member above guests",       true,  true,  26, true,  0, 0, true},
        {"checker says no",           true,  false, 100, false, 0, 2, true},
        {"no sub-channel record",     false, false, 25, true,  0, 0, true},
    };
    // clang-format on
    connectedPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared each round so a previous case's flags do not carry over; the "no sub-channel
        // record" case depends on it.
        client.channel->subChannels.clear();
        if (c.bag) {
            subChannel()
                .setBool(L"bGuestEnableLimit", c.guestLimit)
                .setUInt32(L"dwGuestJoinMaiXu", c.guestJoin);
        }
        client.ruler->namedAnswers["canJoinQueue"] = c.checkerAllows;
        // Role 25 gives 1 under the limit, while 26 with the same limit gives 0.
        client.users->setRole(kMyUid, kSubSid, c.role);
        const QVariantMap map = panelNow();
        EXPECT_EQ(map.value("canJoinMic"), c.canJoinMic);
        EXPECT_EQ(map.value("bVoiceInFree"), c.voiceInFree);
    }
    // Guest voice with the guest limit is the one case of no free voice.
    subChannel().setBool(L"bGuestVoice", true).setBool(L"bGuestEnableLimit", true);
    EXPECT_EQ(panelNow().value("bVoiceInFree"), false);
}

TEST_F(Microphone, PermissionsAnsweredLaterComputeThePanelForThisPanelOnly) {
    // Checks are then left pending until deliverCheckResults is called, so the answers arrive
    // after the query.
    client.ruler->offersCheckResult = true;
    QSignalSpy infos(panel(), &LumoChannelMicrophone::setMicrophoneInfo);
    panel()->queryMicrophoneInfo();
    // The query computes once with what it has; the pending checks add nothing yet.
    EXPECT_EQ(infos.count(), 1) << "only the query's own computation";
    EXPECT_TRUE(client.ruler->calls.calls().contains("prepare({1,53,54,55,56,57,58})"));
    EXPECT_TRUE(
        client.ruler->calls.calls().contains("asyncCheck(88002,50001,check:1,53,54,55,56,57,58)"));
    const size_t asked = client.ruler->pendingChecks.size();
    // Two checks are pending, one from the rows' reload and one from the query.
    EXPECT_EQ(asked, 2u) << "the reload's and the query's";

    client.ruler->deliverCheckResults();
    // Each delivered answer recomputes the panel once: 1 + 2 = 3 emissions.
    EXPECT_EQ(infos.count(), 3);
    // Another object's answer.
    client.ruler->pendingChecks = {0};
    client.ruler->deliverCheckResults();
    EXPECT_EQ(infos.count(), 3);
}

// Joining the queue disables leaving and starts a single-shot timer that enables it again after
// 10000 ms.
TEST_F(Microphone, TheOwnUserJoiningDisablesLeavingForTenSeconds) {
    connectedPanel();
    QSignalSpy pushed(panel(), &LumoChannelMicrophone::pushToMaixu);
    QSignalSpy leave(panel(), &LumoChannelMicrophone::setLeaveMaixuStatus);
    QSignalSpy infos(panel(), &LumoChannelMicrophone::setMicrophoneInfo);
    // Another user joining neither pushes nor recomputes the panel.
    maiXu->queueAdded()({kOtherUid});
    EXPECT_EQ(pushed.count(), 0);
    EXPECT_EQ(infos.count(), 0);

    // The own uid joining does three things: it emits pushToMaixu with that uid, disables leaving,
    // and recomputes with amIInMaixu true.
    maiXu->queueAdded()({kMyUid});
    ASSERT_EQ(pushed.count(), 1);
    EXPECT_EQ(pushed[0][0].toDouble(), qreal(kMyUid));
    ASSERT_GE(leave.count(), 1);
    EXPECT_FALSE(leave[0][0].toBool());
    ASSERT_EQ(infos.count(), 1);
    EXPECT_EQ(infos[0][0].toMap().value("amIInMaixu"), true);
    // While the own user stays in the queue, nothing but the timer re-enables leaving.
    EXPECT_EQ(leave.count(), 1) << "no re-enabling while in the queue";

    const QTimer& timer = panel()->leaveTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_EQ(timer.interval(), 10000);
    // The timer running out, without the wait.
    QMetaObject::invokeMethod(const_cast<QTimer*>(&timer), "timeout");
    EXPECT_FALSE(timer.isActive());
    ASSERT_EQ(leave.count(), 2);
    EXPECT_TRUE(leave[1][0].toBool());

    QSignalSpy left(panel(), &LumoChannelMicrophone::leaveFromMaixu);
    // A removal containing the own uid, wherever it stands in the list, emits leaveFromMaixu.
    maiXu->queueRemoved()({kOtherUid, kMyUid});
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(panelNow().value("amIInMaixu"), false);
}

// By the real clock, leaving comes back no sooner than ten seconds after the join (only
// the lower bound: the machines running the tests are shared).
TEST_F(Microphone, LeavingComesBackNoSoonerThanTenSecondsLater) {
    connectedPanel();
    QSignalSpy leave(panel(), &LumoChannelMicrophone::setLeaveMaixuStatus);
    QElapsedTimer clock;
    clock.start();
    maiXu->queueAdded()({kMyUid});
    ASSERT_EQ(leave.count(), 1);
    // Waits up to 15000 ms for the re-enabling; only elapsed >= 10000 is asserted.
    ASSERT_TRUE(leave.wait(15000));
    EXPECT_GE(clock.elapsed(), 10000);
    ASSERT_EQ(leave.count(), 2);
    EXPECT_TRUE(leave[1][0].toBool());
}

TEST_F(Microphone, QueueEventsKeepTheMirrorAndRecomputeThePanel) {
    connectedPanel();
    // A reset replaces the panel's mirror of the queue, so the own uid is then in it; a clear
    // empties it again.
    maiXu->queueReset()({kMyUid});
    EXPECT_EQ(panelNow().value("amIInMaixu"), true);
    maiXu->queueCleared()();
    EXPECT_EQ(panelNow().value("amIInMaixu"), false);

    struct Case {
        const char* name;
        std::function<void()> fire;
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {"controlled", [&] { maiXu->queueControlled()(7); }, "maixu controlled, admin=7"},
        {"released",   [&] { maiXu->queueReleased()(7); },   "maixu released, admin=7"},
        {"allowed",    [&] { maiXu->queueAllowed()(7); },    "maixu allowed, admin=7"},
        {"forbidden",  [&] { maiXu->queueForbidden()(7); },  "maixu forbidden, admin=7"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy infos(panel(), &LumoChannelMicrophone::setMicrophoneInfo);
        c.fire();
        // Each admin event recomputes the panel exactly once and logs a line with the admin's uid.
        EXPECT_EQ(infos.count(), 1);
        EXPECT_TRUE(log.contains(c.line));
    }
    QSignalSpy time(panel(), &LumoChannelMicrophone::setMicrophoneTime);
    // The queue's time is relayed as setMicrophoneTime with the same 120.
    maiXu->queueTime()(120);
    ASSERT_EQ(time.count(), 1);
    EXPECT_EQ(time[0][0].toUInt(), 120u);
}

TEST_F(Microphone, TheModeFollowsTheClientsReportOfModesZeroToTwo) {
    connectedPanel();
    QSignalSpy infos(panel(), &LumoChannelMicrophone::setMicrophoneInfo);
    // A report for the current sub-channel sets the mode to 1.
    client.channel->maiXuModeChanged()(kSubSid, 1);
    EXPECT_EQ(panel()->currentChannelStyle(), 1);
    // A report with 7 and mode 5 leaves the mode at 1, yet still triggers a computation, which
    // shows 1.
    client.channel->maiXuModeChanged()(7, 5);
    EXPECT_EQ(panel()->currentChannelStyle(), 1);
    ASSERT_EQ(infos.count(), 2) << "the panel is computed for mode 5 too";
    EXPECT_EQ(infos[1][0].toMap().value("channelStyle"), 1);
    EXPECT_TRUE(log.contains("管理员切换麦序模式，uid=88002,切到模式:1,初始化:true"));
    EXPECT_TRUE(log.contains("管理员切换麦序模式，uid=7,切到模式:5,初始化:false"));
}

// Only a mode from 0 to 2 that differs from the current one is sent on to the manager.
TEST_F(Microphone, ChangingTheModeAsksOnlyForANewValidMode) {
    connectedPanel();
    client.channel->maiXuModeChanged()(kSubSid, 1);
    struct Case {
        int style;
        bool result;
        QStringList calls;
    };
    // clang-format off
    const Case cases[] = {
        {3,  false, {}},
        {-1, false, {}},
        {1,  true,  {}},
        {2,  true,  {"setChannelStyle(88002,2)"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        client.manager->calls.clear();
        // 3 and -1 are out of range and return false. 1 is the current mode and returns true
        // without a request. 2 returns true and sends setChannelStyle(88002,2).
        EXPECT_EQ(panel()->changeMicrophoneStyle(c.style), c.result);
        EXPECT_EQ(client.manager->calls.calls(), c.calls);
    }
    // The panel's mode changes only when the client reports it, not when the request is sent.
    EXPECT_EQ(panel()->currentChannelStyle(), 1) << "until the client reports it";
    EXPECT_TRUE(log.contains(
        "切换麦序模式，当前子频道：88002,old style =1,new style =2,从主席模式 切换到 麦序模式"));

    ct::removeService("com.lumo.channelservice");
    // Without the channel service even a valid new mode is refused.
    EXPECT_FALSE(panel()->changeMicrophoneStyle(2));
}

// Each panel request returns true, causes exactly one call on the queue and logs its line; without
// the channel service each returns false.
TEST_F(Microphone, QueueRequestsArePassedOnWithTheirLogLines) {
    struct Case {
        bool (LumoChannelMicrophone::*request)();
        const char* call;
        const char* line;
    };
    // clang-format off
    const Case cases[] = {
        {&LumoChannelMicrophone::joinMicrophoneList,    "joinMaixu()",   "抢麦  join microphone list"},
        {&LumoChannelMicrophone::leaveMicrophoneList,   "leaveMaixu()",  "下麦  leave microphone list"},
        {&LumoChannelMicrophone::controlMicrophoneList, "kongMai()",     "控麦  control microphone list"},
        {&LumoChannelMicrophone::openMicrophoneList,    "fangMai()",     "放麦  open microphone list"},
        {&LumoChannelMicrophone::forbidMicrophoneList,  "forbidMaixu()", "禁麦  forbid microphone list"},
        {&LumoChannelMicrophone::allowMicrophoneList,   "allowMaixu()",  "开麦  allow microphone list"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        maiXu->calls.clear();
        // Calls the case's member function pointer on the panel.
        EXPECT_TRUE((panel()->*c.request)());
        EXPECT_EQ(maiXu->calls.calls(), QStringList{c.call});
        EXPECT_TRUE(log.contains(c.line));
    }
    ct::removeService("com.lumo.channelservice");
    for (const Case& c : cases)
        EXPECT_FALSE((panel()->*c.request)());
}

TEST_F(Microphone, SpeakerQuestionsCompareWholeUids) {
    // 2^53 + 1 = 9007199254740993 has no exact double and rounds to 2^53, which equals big - 1. A
    // comparison through qreal would call the two equal, so the false below shows whole uids are
    // compared.
    const UID_T big = (UID_T(1) << 53) + 1;  // the same double as 2^53
    client.auth->uid = big - 1;
    maiXu->currentSpeaker = big;
    EXPECT_FALSE(panel()->currentSpeakerIsSelf());
    client.auth->uid = big;
    EXPECT_TRUE(panel()->currentSpeakerIsSelf());
    // Nobody speaks, and the own uid is not known yet.
    maiXu->currentSpeaker = 0;
    // Zero on both sides does not count as the own user speaking.
    client.auth->uid = 0;
    EXPECT_FALSE(panel()->currentSpeakerIsSelf());

    EXPECT_FALSE(panel()->currentSpeakerIsOW());
    maiXu->currentSpeaker = kOtherUid;
    EXPECT_FALSE(panel()->currentSpeakerIsOW());
    // With dwRole 255 for the speaker, currentSpeakerIsOW turns true; with no role set it was
    // false.
    user(kOtherUid).setUInt32(L"dwRole", 255);
    EXPECT_TRUE(panel()->currentSpeakerIsOW());
    EXPECT_EQ(panel()->currentSpeaker(), qreal(kOtherUid));

    maiXu->queue = {kA, big};
    // The queue comes out as doubles; big lands on 2^53 here, and the expectation applies the same
    // conversion.
    EXPECT_EQ(panel()->currentMaiXuList(), (QVariantList{qreal(kA), qreal(big)}));
    maiXu->style = 2;
    EXPECT_EQ(panel()->getMaiXuStyle(), 2);
    // The double 2^32 is recorded by the queue as the whole uid 4294967296, with true as 1.
    panel()->replyMutiMaiInvite(4294967296.0, true);
    EXPECT_EQ(maiXu->calls.calls().last(), "replyMutiMaiInvite(4294967296,1)");
}

TEST_F(Microphone, ClientSignalsOfTheQueueAndTheWidgetReachPages) {
    // The channel window is given a frame holding the list widget, so the panel finds the widget
    // and relays its signal.
    GexFrameWindow frame;
    services.channelWindow->frame = &frame;
    ct::MicphoneListWidget* widget = ct::addMicphoneListWidget(&frame);
    connectedPanel();
    QSignalSpy grabs(panel(), &LumoChannelMicrophone::sendGrapeRes);
    QSignalSpy invited(panel(), &LumoChannelMicrophone::multiMaiInvited);
    QSignalSpy changed(panel(), &LumoChannelMicrophone::multiMaiChanged);
    const UID_T big = (UID_T(1) << 53) + 2;
    // The result and the last number reach pages as unsigned values and the uid as a qreal; 2^53 +
    // 2 is exact as a double.
    emit widget->sigSendGrapeRes(1, big, 3);
    emit maiXu->multiMaiInvited(big);
    emit maiXu->multiMaiChanged(7, 8, true);
    ASSERT_EQ(grabs.count(), 1);
    EXPECT_EQ(grabs[0], (QList<QVariant>{1u, qreal(big), 3u}));
    ASSERT_EQ(invited.count(), 1);
    EXPECT_EQ(invited[0][0].toDouble(), qreal(big));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0], (QList<QVariant>{qreal(7), qreal(8), true}));
    // The log prints the target uid whole, as 9007199254740994.
    EXPECT_TRUE(log.contains("on_sigSendGrapeRes res=1, myUid=50001, toUid=9007199254740994"));
}

}  // namespace
