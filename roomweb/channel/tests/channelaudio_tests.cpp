// "ChannelAudio": the replayed state, the values pages change, the microphone veto, the
// speak state, who may speak, talking and the audio ban, and the microphone style.
#include <gtest/gtest.h>

#include <QVariantMap>

#include "gexfw/testing.h"
#include "roomweb/channel/tests/audiofixture.h"
#include "tests/support/qtprint.h"

namespace ct = client::testing;

namespace {

using ChannelAudio = AudioTest;

// initAudio() emits the current value of each setting to the page in a fixed order; the volumes
// 0.57 and 0.3 are shown as 57 and 30, and with canVoice granted each speak-state emission carries
// key F2, style 3 and state 0.
TEST_F(ChannelAudio, InitAudioReplaysTheCurrentValuesInOrder) {
    ct::ChannelAudioLogic& logic = *services.logic;
    logic.accompanyOn.set(1);
    logic.speakerOn.set(1);
    logic.micphoneOn.set(1);
    logic.speakerVolume.set(0.57);
    logic.micphoneVolume.set(0.3);
    logic.speakKey.set(L"F2");
    logic.speakStyle.set(3);
    client.ruler->namedAnswers["canVoice"] = true;
    audio()->initAudio();
    // clang-format off
    const QStringList expected = {
        "micphoneStyleUpdated(0)",
        "speakStyleStateUpdated(F2,3,0)",   // the speak-state request
        "accompanyStateUpdated(1,1)",       // accompaniment on
        "recordUpdated(0)",
        "muteSpeakerUpdated(1)",
        "muteMicphoneUpdated(1)",
        "speakStyleStateUpdated(F2,3,0)",   // the microphone's speak-state request
        "voiceChangeUpdated(0)",
        "speakerVolumeUpdated(57)",
        "micphoneVolumeUpdated(30)",
        "speakStyleStateUpdated(F2,3,0)",   // speaking style
        "speakStyleStateUpdated(F2,3,0)",   // speaking key
        "micphoneLevel(0)",
        "accompanyStateUpdated(1,3)",       // silent while the accompaniment plays
        "talkingUpdated(0)",
    };
    // clang-format on
    EXPECT_EQ(heard, expected);
}

// A second initAudio() repeats the replay but adds no second connection to the logic, the queue or
// the settings tag.
TEST_F(ChannelAudio, ConnectsOnceAndRefreshesOnEveryCall) {
    audio()->initAudio();
    audio()->initAudio();
    EXPECT_EQ(services.logic->speakerOn.changed().connectionCount(), 1u);
    EXPECT_EQ(queue->receiversOf(SIGNAL(maixuAdd(QList<UID_T>))), 1);
    EXPECT_EQ(gexfw::testing::tagRegistrations().size(), 1);
    heard.clear();
    services.logic->speakerOn.set(0);
    // Heard once; a doubled connection would show it twice.
    EXPECT_EQ(heard, QStringList{"muteSpeakerUpdated(0)"});
}

// A null audio interface only logs, and the object stays unconnected, so the next initAudio() with
// the interface present connects both the logic and the permission result.
TEST_F(ChannelAudio, AMissingInterfaceLeavesItUnconnectedForTheNextCall) {
    ct::setServiceInterface<ILumoChannelAudio>(kChannelService, comptr<ct::ChannelAudio>());
    audio()->initAudio();
    EXPECT_TRUE(log.contains("_initChannelAuido spChannelAudio == NULL"));
    EXPECT_EQ(services.logic->speakerOn.changed().connectionCount(), 0u);
    ct::setServiceInterface<ILumoChannelAudio>(kChannelService, services.audio);
    audio()->initAudio();
    EXPECT_EQ(services.logic->speakerOn.changed().connectionCount(), 1u);
    EXPECT_EQ(services.audio->audioPermissionResult().connectionCount(), 1u);
}

// Without the audio logic the setters change nothing and emit nothing, and the getters return 0 or
// false.
TEST_F(ChannelAudio, WithoutTheAudioLogicCallsDoNothing) {
    ct::setServiceInterface<IChannelAudioLogic>(kChannelService, comptr<ct::ChannelAudioLogic>());
    LumoChannelAudio* a = initialized();
    a->muteSpeaker();
    a->speakerVolume(40);
    a->karaoke();
    a->record();
    EXPECT_EQ(a->getSpeakerVolume(), 0);
    EXPECT_FALSE(a->unmuteSysSpeaker());
    EXPECT_FALSE(a->useNewDevice());
    EXPECT_FALSE(a->getVoiceChange());
    EXPECT_FALSE(a->isProSpeakerOn());
    // The speak state then carries no "style" key.
    EXPECT_FALSE(a->getSpeakStateStyle().contains("style"));
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join("|"));
}

// ---- Volumes ----

struct VolumeCase {
    // Per case: the speaker switch before the call, the stored volume from 0 to 1, the page's
    // value, the emissions expected and the stored volume after.
    const char* name;
    int speakerOn;
    double before;
    int page;
    QStringList heard;
    double after;
};

// The page's value is clamped to 0..100 and compared with the stored volume in whole hundredths:
// 0.504 is 50 hundredths like a page value of 50, so nothing is written, while 0.28 against 29
// differs by one and is written as 0.29. A muted speaker is turned on before the volume is sent.
TEST_F(ChannelAudio, SpeakerVolumeTurnsTheSpeakerOnFirstAndComparesHundredths) {
    // clang-format off
    const VolumeCase cases[] = {
        {"MutedFirstTurnedOn",   0, 0.3,   50,   {"muteSpeakerUpdated(1)", "speakerVolumeUpdated(50)"}, 0.5},
        {"SameHundredths",       1, 0.504, 50,   {}, 0.504},
        {"OneStepUpIsNotLost",   1, 0.28,  29,   {"speakerVolumeUpdated(29)"}, 0.29},
        {"BelowZeroIsZero",      1, 0.3,   -5,   {"speakerVolumeUpdated(0)"}, 0.0},
        {"AboveHundredIsHundred",1, 0.3,   1000, {"speakerVolumeUpdated(100)"}, 1.0},
    };
    // clang-format on
    LumoChannelAudio* a = initialized();
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        services.logic->speakerOn.set(c.speakerOn);
        // Passing through 0.9 means the case's starting value is set afresh, whatever the previous
        // case left.
        services.logic->speakerVolume.set(0.9);
        services.logic->speakerVolume.set(c.before);
        heard.clear();
        a->speakerVolume(c.page);
        EXPECT_EQ(heard, c.heard);
        EXPECT_DOUBLE_EQ(services.logic->speakerVolume.get(), c.after);
        // After every case the speaker is on.
        EXPECT_EQ(services.logic->speakerOn.get(), 1);
    }
}

// The getter truncates to whole hundredths while the emitted value is rounded: 0.559 gives 55 from
// getSpeakerVolume() and 56 in the signal.
TEST_F(ChannelAudio, GetSpeakerVolumeTakesWholeHundredthsWhilePagesAreShownThemRounded) {
    // clang-format off
    const struct { double volume; int got; QString shown; } cases[] = {
        {0.559, 55, "speakerVolumeUpdated(56)"},
        {0.57,  57, "speakerVolumeUpdated(57)"},
        {0.29,  29, "speakerVolumeUpdated(29)"},
        {0.0,   0,  "speakerVolumeUpdated(0)"},
    };
    // clang-format on
    services.logic->speakerVolume.set(0.8);
    LumoChannelAudio* a = initialized();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        heard.clear();
        services.logic->speakerVolume.set(c.volume);
        EXPECT_EQ(a->getSpeakerVolume(), c.got);
        EXPECT_EQ(heard, QStringList{c.shown});
    }
}

TEST_F(ChannelAudio, MicphoneVolumeIsClamped) {
    LumoChannelAudio* a = initialized();
    // 250 is stored as 1.0 and -1 as 0.0; the signals show 100 and 0.
    a->micphoneVolume(250);
    EXPECT_DOUBLE_EQ(services.logic->micphoneVolume.get(), 1.0);
    a->micphoneVolume(-1);
    EXPECT_DOUBLE_EQ(services.logic->micphoneVolume.get(), 0.0);
    EXPECT_EQ(heardOf("micphoneVolumeUpdated"),
              (QStringList{"micphoneVolumeUpdated(100)", "micphoneVolumeUpdated(0)"}));
}

TEST_F(ChannelAudio, ToggledAndSwitchedValues) {
    ct::ChannelAudioLogic& logic = *services.logic;
    LumoChannelAudio* a = initialized();
    // Each call toggles the speaker switch.
    a->muteSpeaker();
    EXPECT_EQ(logic.speakerOn.get(), 0);
    a->muteSpeaker();
    EXPECT_EQ(logic.speakerOn.get(), 1);
    a->switchProSpeaker(false);
    EXPECT_FALSE(a->isProSpeakerOn());
    a->switchProSpeaker(true);
    EXPECT_TRUE(a->isProSpeakerOn());
    a->setVoiceChange(true);
    EXPECT_TRUE(a->getVoiceChange());
    a->switchProVad(true);
    EXPECT_TRUE(a->isProVadOn());
    // Reports true and turns the system speaker on.
    EXPECT_TRUE(a->unmuteSysSpeaker());
    EXPECT_EQ(logic.sysSpeakerOn.get(), 1);
    // The value written is the inverse of the argument: false writes "1" and true "0", each with
    // notification.
    a->setCanSwitchVoiceChange(false);
    a->setCanSwitchVoiceChange(true);
    const QList<gexfw::testing::SettingWrite> writes = gexfw::testing::settingWrites();
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].tag, "config/audio/voiceChange/disablechanged");
    EXPECT_EQ(writes[0].value, "1");
    EXPECT_TRUE(writes[0].notify);
    EXPECT_EQ(writes[1].value, "0");
}

// ---- The microphone ----

TEST_F(ChannelAudio, TheMicrophoneCannotBeSwitchedWhileSwitchingIsRefused) {
    // While switching is refused, neither muteMicphone() nor setMuteMicphone() changes the
    // microphone or emits.
    services.logic->micphoneOn.set(1);
    LumoChannelAudio* a = initialized();
    a->setCanSwitchMuteMicphone(false);
    a->muteMicphone();
    a->setMuteMicphone(true);
    EXPECT_EQ(services.logic->micphoneOn.get(), 1);
    EXPECT_TRUE(heardOf("muteMicphoneUpdated").isEmpty());
    a->setCanSwitchMuteMicphone(true);
    a->muteMicphone();
    EXPECT_EQ(services.logic->micphoneOn.get(), 0);
    EXPECT_EQ(heardOf("muteMicphoneUpdated"), QStringList{"muteMicphoneUpdated(0)"});
    // Turning the microphone off also recomputes the speak state, here with state 5, as in the
    // MicrophoneOff row.
    EXPECT_EQ(heardOf("speakStyleStateUpdated"), QStringList{"speakStyleStateUpdated(,1,5)"});
}

// ---- The speak state ----

struct SpeakCase {
    // Per case: the user's bIsVoiceDisable, the checker's canVoice answer, micphoneOn, the own
    // role in the sub channel, the sub channel's bGuestEnableLimit and dwGuestJoinMaiXu, the
    // checker's canJoinQueue answer, whether the queue is controlled, whether the own uid is
    // queued, and the one expected emission.
    const char* name;
    bool voiceDisabled;
    bool voice;
    int micphoneOn;
    int role;
    bool guestLimit;
    uint32_t guestJoin;
    bool checkerJoin;
    bool controlled;
    bool queued;
    QString heard;
};

class SpeakState : public AudioTest, public ::testing::WithParamInterface<SpeakCase> {};

// By the table: a granted canVoice wins over the disabled flag; a disabled voice without the grant
// gives 4 even when joining is allowed; the microphone off gives 5; role 25 under the guest limit
// gives 3 unless dwGuestJoinMaiXu is 1; a queued user gives 1 unless the queue is controlled.
TEST_P(SpeakState, FollowsTheCheckerTheRecordAndTheQueue) {
    const SpeakCase& c = GetParam();
    client.users->addUser(kMyUid).setBool(L"bIsVoiceDisable", c.voiceDisabled);
    client.users->setRole(kMyUid, kSubSid, c.role);
    client.channel->addSubChannel(kSubSid)
        .setBool(L"bGuestEnableLimit", c.guestLimit)
        .setUInt32(L"dwGuestJoinMaiXu", c.guestJoin);
    client.ruler->namedAnswers["canVoice"] = c.voice;
    client.ruler->namedAnswers["canJoinQueue"] = c.checkerJoin;
    queue->controlled = c.controlled;
    // The own uid is second, behind kOtherUid.
    if (c.queued)
        queue->queue = {kOtherUid, kMyUid};
    services.logic->micphoneOn.set(c.micphoneOn);
    services.logic->speakKey.set(L"F2");
    services.logic->speakStyle.set(3);
    LumoChannelAudio* a = initialized();
    // Cleared so the first recorded call is the one made by on_updateSpeakState().
    client.ruler->calls.clear();
    a->on_updateSpeakState();
    EXPECT_EQ(heard, QStringList{c.heard});
    // Every case's first check names the same subject.
    EXPECT_EQ(client.ruler->calls.calls().value(0), "subject(88002,50001)");
    // The state is the emission's last field: section(',', 2) of "speakStyleStateUpdated(,1,4)" is
    // "4)", and chopped(1) leaves "4".
    EXPECT_EQ(a->getSpeakStateStyle().value("state").toString(),
              c.heard.section(',', 2).chopped(1));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, SpeakState, ::testing::Values(
    //         name                    disabled voice  mic role limit join  cJoin  ctrl   queued  heard
    SpeakCase{"Granted",               false,   true,  1,  50,  false, 0,   false, false, false, "speakStyleStateUpdated(F2,3,0)"},
    SpeakCase{"DisabledButGranted",    true,    true,  1,  50,  false, 0,   false, false, false, "speakStyleStateUpdated(F2,3,0)"},
    SpeakCase{"Disabled",              true,    false, 1,  50,  false, 0,   true,  false, false, "speakStyleStateUpdated(,1,4)"},
    SpeakCase{"MicrophoneOff",         false,   true,  0,  50,  false, 0,   false, false, false, "speakStyleStateUpdated(,1,5)"},
    SpeakCase{"MayJoin",               false,   false, 1,  50,  true,  0,   true,  false, false, "speakStyleStateUpdated(,1,2)"},
    SpeakCase{"LimitedGuest",          false,   false, 1,  25,  true,  0,   true,  false, false, "speakStyleStateUpdated(,1,3)"},
    SpeakCase{"GuestMayQueueHere",     false,   false, 1,  25,  true,  1,   true,  false, false, "speakStyleStateUpdated(,1,2)"},
    SpeakCase{"Queued",                false,   false, 1,  50,  false, 0,   false, false, true,  "speakStyleStateUpdated(,1,1)"},
    SpeakCase{"QueuedButControlled",   false,   false, 1,  50,  false, 0,   false, true,  true,  "speakStyleStateUpdated(,1,3)"},
    SpeakCase{"Nothing",               false,   false, 1,  50,  false, 0,   false, false, false, "speakStyleStateUpdated(,1,3)"}),
    [](const ::testing::TestParamInfo<SpeakCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ChannelAudio, TheCheckerAnswersLaterToThisObjectOnly) {
    // With offersCheckResult the checker answers later, so on_updateSpeakState() emits nothing
    // until a result arrives.
    client.ruler->offersCheckResult = true;
    client.ruler->namedAnswers["canVoice"] = true;
    LumoChannelAudio* a = initialized();
    client.ruler->calls.clear();
    client.ruler->pendingChecks.clear();
    a->on_updateSpeakState();
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join("|"));
    EXPECT_EQ(client.ruler->calls.calls(),
              (QStringList{"prepare({53,66,70})", "asyncCheck(88002,50001,check:53,66,70)"}));
    ASSERT_EQ(client.ruler->pendingChecks.size(), 1u);
    const uintptr_t mine = client.ruler->pendingChecks.front();
    // A key other than this object's; its result changes nothing.
    client.ruler->pendingChecks = {mine + 1000};  // another requester's answer
    client.ruler->deliverCheckResults();
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join("|"));
    client.ruler->pendingChecks = {mine};
    // With this object's own key the state is emitted.
    client.ruler->deliverCheckResults();
    EXPECT_EQ(heard, QStringList{"speakStyleStateUpdated(,0,0)"});
}

// Each of the five events (a queue add, a queue control change, a user info change, a channel
// information change and the free-audio switch) asks for the speak state once.
TEST_F(ChannelAudio, QueueAndUserChangesAskForTheSpeakStateAgain) {
    LumoChannelAudio* a = initialized();
    (void)a;
    emit queue->maixuAdd({kMyUid});
    emit queue->maixuControlled(kOtherUid);
    comptr<ct::UserInfoChange> change = ct::make<ct::UserInfoChange>();
    client.users->usersInfoChanged()(change.get());
    client.channel->informationChanged()();
    client.ruler->deliverFreeAudio(true);
    EXPECT_EQ(heardOf("speakStyleStateUpdated").size(), 5);
    EXPECT_TRUE(log.contains("_on_sigFreeAudioEnableChangedSig true"));
}

// With the right to speak, speakStyle() sets style 4.
TEST_F(ChannelAudio, SpeakStyleSetsTheStyleOrJoinsTheQueue) {
    client.ruler->namedAnswers["canVoice"] = true;
    LumoChannelAudio* a = initialized();
    a->speakStyle();
    EXPECT_EQ(services.logic->speakStyle.get(), 4);
    client.ruler->namedAnswers["canVoice"] = false;
    client.ruler->namedAnswers["canJoinQueue"] = true;
    // The new answers are taken in when the speak state is recomputed; speakStyle() then joins the
    // queue instead, once.
    a->on_updateSpeakState();
    a->speakStyle();
    EXPECT_EQ(queue->calls.calls().filter("joinMaixu"), QStringList{"joinMaixu()"});
}

// ---- Who may speak ----

TEST_F(ChannelAudio, SpeakableUsersOfAnotherSubChannelOrWithoutTheOwnUserOnlyLog) {
    // An event for another sub channel and a list without the own uid both only log.
    initialized();
    services.audio->speakableUsersChanged()(false, kSubSid + 1, kOtherUid, {kMyUid});
    services.audio->speakableUsersChanged()(false, kSubSid, kOtherUid, {kOtherUid});
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join("|"));
    EXPECT_TRUE(log.contains("sid != spInformation->getCurSubSid()"));
    EXPECT_TRUE(log.contains("it == uids.end()"));
}

// A stop event whose list holds the own uid turns the accompaniment off.
TEST_F(ChannelAudio, StoppedSpeakersLoseTheAccompaniment) {
    services.logic->accompanyOn.set(1);
    initialized();
    services.audio->speakableUsersChanged()(false, kSubSid, kOtherUid, {kMyUid, kOtherUid});
    EXPECT_EQ(services.logic->accompanyOn.get(), 0);
    EXPECT_EQ(heard, (QStringList{"speakStyleStateUpdated(,1,3)", "accompanyStateUpdated(1,0)",
                                  "accompanyStateUpdated(1,0)"}));
}

// ---- Talking and the audio ban ----

TEST_F(ChannelAudio, ALimitedUserIsSwitchedOffAndTheMicrophoneGivenBackOnLeaving) {
    // With the limited-user setting at "1", a talk start turns the microphone off, notifies the
    // audio interface and emits ban 2, but writes no setting yet.
    gexfw::testing::setSettingValue("config", "config/mainframe/isLimitedUser", "1");
    services.logic->micphoneOn.set(1);
    initialized();
    services.logic->talking.set(1);
    EXPECT_EQ(services.logic->micphoneOn.get(), 0);
    EXPECT_EQ(services.audio->calls.calls(), QStringList{"notifyUserLimited"});
    EXPECT_EQ(heardOf("audioBannedUpdated"), QStringList{"audioBannedUpdated(2)"});
    EXPECT_TRUE(gexfw::testing::settingWrites().isEmpty());

    // Leaving the channel writes the microphone mute setting back as "0" without notification and
    // disconnects the object.
    ct::fireChannelLeft(*client.debus, kSid, kSubSid);
    const QList<gexfw::testing::SettingWrite> writes = gexfw::testing::settingWrites();
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].settingTag, "config");
    EXPECT_EQ(writes[0].tag, "config/audio/inputdevice/mute");
    EXPECT_EQ(writes[0].value, "0");
    EXPECT_FALSE(writes[0].notify);
    // Left: the client's values reach the object no more.
    heard.clear();
    services.logic->speakerOn.set(1);
    EXPECT_TRUE(heard.isEmpty()) << qPrintable(heard.join("|"));
    EXPECT_TRUE(gexfw::testing::tagRegistrations().isEmpty());
}

// Only the first talk start checks the audio permission; the restart does not.
TEST_F(ChannelAudio, TheAudioPermissionIsCheckedOnceOnTheFirstTalkStart) {
    initialized();
    services.logic->talking.set(1);
    services.logic->talking.set(0);
    services.logic->talking.set(1);
    EXPECT_EQ(services.audio->calls.calls(), QStringList{"checkAudioPermission"});
    EXPECT_EQ(heard, (QStringList{"talkingUpdated(1)", "talkingUpdated(0)", "talkingUpdated(1)"}));
}

// Per case: 3 gives 1; 2 and 0x100000002 both give 2; 4 and 0x100000000 give nothing. While
// banned, each talk start repeats the ban right after talkingUpdated(1).
TEST_F(ChannelAudio, BanBitsOfThePermissionResult) {
    // clang-format off
    const struct { quint64 result; QStringList heard; QStringList atTalk; } cases[] = {
        {3,                  {"audioBannedUpdated(1)"}, {"talkingUpdated(1)", "audioBannedUpdated(1)"}},
        {2,                  {"audioBannedUpdated(2)"}, {"talkingUpdated(1)", "audioBannedUpdated(2)"}},
        {0x100000002ull,     {"audioBannedUpdated(2)"}, {"talkingUpdated(1)", "audioBannedUpdated(2)"}},
        {4,                  {},                        {"talkingUpdated(1)"}},   // a lifted ban is quiet
        {0x100000000ull,     {},                        {"talkingUpdated(1)"}},
    };
    // clang-format on
    initialized();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // A result of 1 sets a ban first, so a result that lifts it shows as silence on the next
        // talk start.
        services.audio->audioPermissionResult()(1);  // banned before
        heard.clear();
        services.audio->audioPermissionResult()(c.result);
        EXPECT_EQ(heard, c.heard);
        heard.clear();
        services.logic->talking.set(1);
        EXPECT_EQ(heard, c.atTalk);
        // Talking stops so that the next case starts a fresh talk.
        services.logic->talking.set(0);
    }
}

TEST_F(ChannelAudio, TalkingUsersAreRelayed) {
    client.voice->speaking = {kOtherUid, 4294967296ull};
    LumoChannelAudio* a = initialized();
    // Uids go out as qreal; 4294967296, past 32 bits, stays exact.
    EXPECT_EQ(a->getTalkingUsers(), (QList<qreal>{qreal(kOtherUid), 4294967296.0}));
    client.voice->deliverSpeaking({kThirdUid});
    // Each talking event is relayed as one emission, in order.
    client.voice->userStopTalking()(kOtherUid);
    client.voice->selfStartTalking()();
    client.voice->selfStopTalking()();
    EXPECT_EQ(heard, (QStringList{"usersTalkingUpdated(50003)", "userStopTalking(50002)",
                                  "selfStartTalking()", "selfStopTalking()"}));
}

// ---- The microphone style ----

TEST_F(ChannelAudio, MicphoneStyleFollowsTheAudioSettings) {
    // clang-format off
    const struct { const char* voiceChange; const char* enhance; QString heard; } cases[] = {
        {"1", "",  "micphoneStyleUpdated(2)"},
        {"1", "1", "micphoneStyleUpdated(2)"},
        {"0", "1", "micphoneStyleUpdated(1)"},
        {"",  "0", "micphoneStyleUpdated(0)"},
        {"",  "",  "micphoneStyleUpdated(0)"},
    };
    // clang-format on
    initialized();
    // A voiceChange setting of "1" gives style 2 whatever enhance says; otherwise an enhance
    // setting of "1" gives 1; the remaining cases give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.voiceChange) + "/" + c.enhance);
        gexfw::testing::setSettingValue("config", "config/audio/voiceChange/enable", c.voiceChange);
        gexfw::testing::setSettingValue("config", "config/audio/microphone/enhance/enable",
                                        c.enhance);
        heard.clear();
        // Exactly one listener is registered on the "config/audio" tag, and firing it emits the
        // style once.
        EXPECT_EQ(gexfw::testing::fireTagChanged("config/audio"), 1);
        EXPECT_EQ(heard, QStringList{c.heard});
    }
}

}  // namespace
