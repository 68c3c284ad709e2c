// "ChannelAudio": the own speak state, who may speak in the sub-channel, talking and the
// audio ban.
#include <QVariantMap>

#include "roomweb/channel/channelfunctions.h"
#include "roomweb/channel/lumochannelaudio.h"
#include "roomweb/channel/lumochannelaudio_p.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

using lumo::audio::channelService;
using lumo::audio::kTag;
using lumo::audio::logic;

namespace {

// The permission kinds whose answers decide the speak state.
const std::set<uint32_t> kSpeakPermissionKinds = {53, 66, 70};
// Roles of this number and below are guests.
constexpr int kGuestRoleMax = 25;

// The four role numbers are the only ones taken as managers; in this file the result only appears
// in the log of _dealwithUpdateSpeakState.
bool isManagerRole(int role) {
    return role == 150 || role == 175 || role == 200 || role == 230;
}

}  // namespace

// The checker answers at once when it offers no result signal; otherwise it checks
// afresh and the answer comes back to this object by its requester number.
void LumoChannelAudio::_requestSpeakState() {
    // Without a checker nothing happens: the speak state stays as it was and nothing is emitted.
    comptr<ILumoChannelRulerChecker> checker = channelService<ILumoChannelRulerChecker>();
    if (!checker)
        return;
    // Without a result signal no answer could ever arrive, so the state is worked out at once.
    if (!checker->checkResult()) {
        _dealwithUpdateSpeakState();
        return;
    }
    const std::string request = checker->prepareCheck(kSpeakPermissionKinds);
    // The request covers only the three kinds in kSpeakPermissionKinds, for the current
    // sub-channel and the own uid; the answer reaches _on_sigRulerCheckerArrived tagged with
    // m_requester.
    checker->asyncCheck(currentSubSid(), currentMyUid(), m_requester, request);
}

void LumoChannelAudio::on_updateSpeakState() {
    _requestSpeakState();
}

void LumoChannelAudio::_on_usersInfoChanged(IUserInfoChange*) {
    _requestSpeakState();
}

void LumoChannelAudio::_on_channelInfoChanged() {
    _requestSpeakState();
}

void LumoChannelAudio::_on_sigFreeAudioEnableChangedSig(bool enable) {
    LUMO_LOG(kTag, 1) << "_on_sigFreeAudioEnableChangedSig " << enable;
    _requestSpeakState();
}

void LumoChannelAudio::_on_sigRulerCheckerArrived(uintptr_t requester) {
    // The checker's answers go to every connected object, so answers tagged with another requester
    // number are dropped here.
    if (requester != m_requester)
        return;
    _dealwithUpdateSpeakState();
}

void LumoChannelAudio::_dealwithUpdateSpeakState() {
    // Decides the state in a fixed order, and each earlier rule wins. VoiceDisabled applies only
    // when the record disables voice and the checker denies voice; then comes MicphoneOff; then,
    // with a queue service, MaySpeak, MayJoinQueue, WaitingInQueue and finally MayNotSpeak. For
    // example, voice granted with the microphone muted gives MicphoneOff.
    comptr<ILumoChannelUserList> users = channelUserList();
    comptr<ILumoChannelRulerChecker> checker = channelService<ILumoChannelRulerChecker>();
    if (!users || !checker) {
        LUMO_LOG(kTag, 1) << "_dealwithUpdateSpeakState spUserList == NULL || spRuler == NULL";
        return;
    }
    const uint32_t subSid = currentSubSid();
    const uint64_t myUid = currentMyUid();
    // The checker calls that follow take no sub-channel or user, so the subject is set first.
    checker->setSubject(subSid, myUid);
    const bool voice = checker->canVoice();
    comptr<IPropBagWrapper> bag = users->getUserInfo(myUid);

    // Without the own user's record the VoiceDisabled rule is skipped, not failed.
    if (bag) {
        const PropBagReader me(bag.get());
        const bool voiceDisabled = me.getBool(nameid::bIsVoiceDisable);
        LUMO_LOG(kTag, 1) << "_dealwithUpdateSpeakState isMgr="
                          << isManagerRole(userRoleInChannel(myUid, subSid))
                          << " style=" << unsigned(channelStyleOf(subSid))
                          << " bIsVoiceDisable=" << voiceDisabled
                          << " freeAudio=" << checker->canFreeAudio() << " voice=" << voice
                          << " micMuted=" << m_micMuted;
        if (voiceDisabled && !voice) {
            m_speakState = VoiceDisabled;
            _emitSpeakState();
            return;
        }
    }
    if (m_micMuted) {
        m_speakState = MicphoneOff;
        _emitSpeakState();
        return;
    }
    comptr<ILumoChannelMaiXuList> queue = channelService<ILumoChannelMaiXuList>();
    // Without the queue service the method returns without emitting, so pages keep the state they
    // were last sent.
    if (!queue) {
        LUMO_LOG(kTag, 1) << "_dealwithUpdateSpeakState spMaixu == NULL";
        return;
    }
    if (voice)
        m_speakState = MaySpeak;
    else if (_canJoinMaixu())
        m_speakState = MayJoinQueue;
    else if (!queue->isKongMai() && queue->getMaiXuList().contains(myUid))
        m_speakState = WaitingInQueue;
    else
        m_speakState = MayNotSpeak;
    _emitSpeakState();
}

// Guests of a sub-channel that limits them may join only where it lets guests queue.
bool LumoChannelAudio::_canJoinMaixu() {
    comptr<ILumoChannelInfomation> info = channelService<ILumoChannelInfomation>();
    if (!info)
        return false;
    // Uses the information service's own sub-channel id, not currentSubSid.
    const uint32_t subSid = info->getSubSid();
    comptr<IPropBagWrapper> bag = info->getSubChannelInfo(subSid);
    if (!bag)
        return false;
    const PropBagReader sub(bag.get());
    // Refuses only when all three hold: a role of 25 or lower, the guest limit enabled and
    // dwGuestJoinMaiXu set to 0; a role of 26 skips this test. In every other case the checker's
    // canJoinQueue decides.
    if (userRoleInChannel(currentMyUid(), subSid) <= kGuestRoleMax &&
        sub.getBool(nameid::bGuestEnableLimit) && sub.getUInt32(nameid::dwGuestJoinMaiXu) == 0)
        return false;
    comptr<ILumoChannelRulerChecker> checker = channelService<ILumoChannelRulerChecker>();
    return checker && checker->canJoinQueue();
}

// May speak: with the push-to-talk key and the speaking style; otherwise style 1 and no
// key.
void LumoChannelAudio::_emitSpeakState() {
    // Every state but MaySpeak goes out with an empty key and style 1.
    if (m_speakState != MaySpeak) {
        emit speakStyleStateUpdated(QString(), 1, quint32(m_speakState));
        return;
    }
    comptr<IChannelAudioLogic> audio = logic();
    if (audio)
        on_speakKey(audio->speakKey.get());
    else
        emit speakStyleStateUpdated(QString(), 0, MaySpeak);
}

void LumoChannelAudio::on_speakKey(std::wstring key) {
    LUMO_LOG(kTag, 1) << "on_speakKey " << key << " speakState=" << m_speakState;
    // Key and style changes are passed on only in MaySpeak, so they never overwrite the style 1
    // sent for the other states.
    if (m_speakState != MaySpeak)
        return;
    comptr<IChannelAudioLogic> audio = logic();
    const quint32 style = audio ? quint32(audio->speakStyle.get()) : 0;
    emit speakStyleStateUpdated(QString::fromStdWString(key), style, MaySpeak);
}

void LumoChannelAudio::on_speakStyle(int style) {
    LUMO_LOG(kTag, 1) << "on_speakStyle " << style << " speakState=" << m_speakState;
    if (m_speakState != MaySpeak)
        return;
    comptr<IChannelAudioLogic> audio = logic();
    const QString key = audio ? QString::fromStdWString(audio->speakKey.get()) : QString();
    emit speakStyleStateUpdated(key, quint32(style), MaySpeak);
}

void LumoChannelAudio::speakStyle() {
    // Acts only in two states: MaySpeak sets speaking style 4, and MayJoinQueue joins the queue.
    // Every other state does nothing.
    if (m_speakState == MaySpeak) {
        if (comptr<IChannelAudioLogic> audio = logic())
            audio->speakStyle.set(4);
    } else if (m_speakState == MayJoinQueue) {
        if (comptr<ILumoChannelMaiXuList> queue = channelService<ILumoChannelMaiXuList>())
            queue->joinMaixu();
    }
}

QVariantMap LumoChannelAudio::getSpeakStateStyle() {
    // "state" is always present; "style" only when the audio logic is found.
    QVariantMap map{{QStringLiteral("state"), m_speakState}};
    if (comptr<IChannelAudioLogic> audio = logic())
        map.insert(QStringLiteral("style"), audio->speakStyle.get());
    return map;
}

// ---- Who may speak ----

void LumoChannelAudio::on_speakableUsersChanged(bool enable, UINT32 sid, UID_T admin,
                                                std::set<UID_T> uids) {
    LUMO_LOG(kTag, 1) << "on_speakableUsersChanged enable=" << enable << " sid=" << sid
                      << " admin=" << admin << " users=" << uids.size();
    // Only changes for the current sub-channel that list the own uid are acted on.
    if (sid != currentSubSid()) {
        LUMO_LOG(kTag, 1) << "sid != spInformation->getCurSubSid()";
        return;
    }
    if (uids.find(currentMyUid()) == uids.end()) {
        LUMO_LOG(kTag, 1) << "it == uids.end()";
        return;
    }
    // This value holds until the speak state is worked out again; on the synchronous path
    // _requestSpeakState replaces it at once, while on the asynchronous path on_speakKey and
    // on_speakStyle test it until the checker answers.
    m_speakState = enable ? MaySpeak : MayNotSpeak;
    _requestSpeakState();
    if (enable)
        return;
    // When speaking is withdrawn, the accompaniment is switched off and pages are told it is off.
    if (comptr<IChannelAudioLogic> audio = logic()) {
        audio->accompanyOn.set(0);
        emit accompanyStateUpdated(1, 0);
    }
}

// ---- Talking and the audio ban ----

void LumoChannelAudio::on_talking(int value) {
    LUMO_LOG(kTag, 1) << "on_talking " << value << " limited=" << m_isLimitedUser;
    if (value == 0) {
        emit talkingUpdated(0);
        return;
    }
    // Only 0 and 1 are handled; any other talking value emits nothing.
    if (value != 1)
        return;
    emit talkingUpdated(1);
    // A limited user who starts talking has the microphone switched off if it is on, and the ban
    // state 2 is emitted at every talk start, even when the microphone was already off.
    if (m_isLimitedUser) {
        comptr<IChannelAudioLogic> audio = logic();
        if (audio && audio->micphoneOn.get() == 1) {
            lumo::audio::toggle(audio->micphoneOn);
            if (comptr<ILumoChannelAudio> channelAudio = channelService<ILumoChannelAudio>()) {
                LUMO_LOG(kTag, 1) << "notifyUserLimited ";
                channelAudio->notifyUserLimited();
            }
            m_limitedMuted = true;
        }
        m_bannedState = 2;
        emit audioBannedUpdated(2);
        return;
    }
    // m_permissionCheckSent is set only here, so each object sends the permission check at most
    // once.
    if (!m_permissionCheckSent) {
        LUMO_LOG(kTag, 1) << "64 send checkAudioPermisson";
        if (comptr<ILumoChannelAudio> channelAudio = channelService<ILumoChannelAudio>())
            channelAudio->checkAudioPermission();
        m_permissionCheckSent = true;
    }
    // The ban state comes from the latest permission result, so a user who was banned hears of it
    // again at each talk start.
    if (m_bannedState != 0)
        emit audioBannedUpdated(quint32(m_bannedState));
}

// A result with neither ban bit lifts the ban quietly, so that it is not announced again
// at the next talk start.
void LumoChannelAudio::on_checkAudioPermisson(quint64 resCode) {
    // Only the low 32 bits count. Bit 1 takes precedence: 3 gives state 1, 2 gives state 2 and 0
    // gives state 0.
    const uint32_t low = uint32_t(resCode);
    LUMO_LOG(kTag, 1) << "on_checkAudioPermisson " << low;
    if (low & 1u)
        m_bannedState = 1;
    else if (low & 2u)
        m_bannedState = 2;
    else {
        m_bannedState = 0;
        return;
    }
    emit audioBannedUpdated(quint32(m_bannedState));
}
