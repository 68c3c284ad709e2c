// "ChannelAudio": construction, initAudio with its connections, the handlers of the audio
// logic's values and the plain invokables.
#include "roomweb/channel/lumochannelaudio.h"

#include <cmath>
#include <limits>

#include "gexfw/settings.h"
#include "roomweb/channel/lumochannelaudio_p.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/core/processcounter.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/namedevents.h"
#include "roomweb/host/sigslothelpers.h"

using lumo::audio::kTag;
using lumo::audio::logic;
using lumo::audio::setValue;
using lumo::audio::valueIsOne;

namespace {

// The settings group through which every config tag in this file is read and written, including
// the limited-user flag, the microphone style tags and the input mute that _disconnect restores.
const QString kConfigGroup = QStringLiteral("config");
const QString kAudioTag = QStringLiteral("config/audio");
// on_micphoneStyle is registered by this name as text, so the string must match the slot's name
// exactly; the unregister and register calls in initAudio and _disconnect all pass this same
// constant so that they pair up.
const QString kMicphoneStyleSlot = QStringLiteral("on_micphoneStyle");

// A fraction of 0.0 to 1.0 as the whole percent pages are shown: times 100 plus 0.5,
// truncated; what lies outside an unsigned 32-bit number is held at its ends.
quint32 shownPercent(double value) {
    // Adding 0.5 before truncating rounds to the nearest whole percent: 0.574 gives 57.9 and so
    // 57, while 0.575 gives 58.0 and so 58.
    const double percent = value * 100 + 0.5;
    // Written as a negated comparison so that NaN, which compares false with everything, lands
    // here with the negatives and gives 0.
    if (!(percent > 0))
        return 0;
    // The upper clamp is needed because converting a double at or beyond the unsigned 32-bit range
    // into quint32 is undefined behaviour in C++.
    if (percent >= double(std::numeric_limits<quint32>::max()))
        return std::numeric_limits<quint32>::max();
    return quint32(percent);
}

// A page's volume of 0 to 100 as the client's fraction.
double volumeFraction(int volume) {
    // Clamped before dividing, so 150 gives 1.0, -5 gives 0.0 and 57 gives 0.57.
    return qBound(0, volume, 100) / 100.0;
}

}  // namespace

// m_requester takes the next value of the process counter; _on_sigRulerCheckerArrived compares
// each checker answer with it and drops answers to other requesters.
LumoChannelAudio::LumoChannelAudio(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelAudio", Reach::DynamicProperty),
      m_requester(lumo::nextCounterValue()) {
    LUMO_LOG(kTag, 1) << "construct";
}

LumoChannelAudio::~LumoChannelAudio() {
    // Drops the client connections and the tag notification, and gives the microphone back if this
    // object muted it for a limited user.
    _disconnect();
    LUMO_LOG(kTag, 1) << "deConstruct";
}

// ---- initAudio and the connections ----

void LumoChannelAudio::initAudio() {
    LUMO_LOG(kTag, 1) << "initAudio connected=" << m_connected;
    // Read before anything else on every call, because on_talking and _disconnect act on this
    // flag; with no stored value the default "0" makes the user unlimited.
    m_isLimitedUser =
        KZSettings(kConfigGroup)
            .tagValue(QStringLiteral("config/mainframe/isLimitedUser"), QStringLiteral("0"))
            .toInt() != 0;
    // One registration however often pages call this: the disconnect withdraws one.
    KZSettings::unregisterTagChangeNotify(kAudioTag, this, kMicphoneStyleSlot);
    KZSettings::registerTagChangeNotify(kAudioTag, this, kMicphoneStyleSlot);
    // The notification fires only on later changes, so the current style is emitted once here.
    on_micphoneStyle();
    // The speak state and the replayed values are sent on every call, even when the object is
    // already connected, so a page that calls initAudio again still gets the current state.
    _requestSpeakState();
    _replayValues();
    if (m_connected)
        return;
    // Both steps run before the result is tested, so the audio state is connected even when the
    // channel audio service is missing.
    const bool channel = _initChannelAuido();
    const bool state = _initAudioState();
    // Only full success marks the object as connected; otherwise disconnect_all drops the
    // connections that did succeed, and the next initAudio tries again from the start.
    if (channel && state)
        m_connected = true;
    else
        disconnect_all();
}

// Pages learn the current state through the handlers' signals.
void LumoChannelAudio::_replayValues() {
    // Each handler emits its page signal, so feeding it the current value tells pages the present
    // state; on_micphone also sets m_micMuted and asks for the speak state again. deviceEvent and
    // audioNotice are not replayed.
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio)
        return;
    on_accompany(audio->accompanyOn.get());
    on_record(audio->recording.get());
    on_speaker(audio->speakerOn.get());
    on_micphone(audio->micphoneOn.get());
    on_voiceChange(audio->voiceChange.get());
    on_speakerVolume(audio->speakerVolume.get());
    on_micphoneVolume(audio->micphoneVolume.get());
    on_speakStyle(audio->speakStyle.get());
    on_speakKey(audio->speakKey.get());
    on_micphoneLevel(audio->micphoneLevel.get());
    on_talking(audio->talking.get());
}

bool LumoChannelAudio::_initChannelAuido() {
    // Subscribed before the service lookup, so leaving the channel still disconnects this object
    // even when the lookup below fails.
    lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelBeenLeft", this,
                              "on_channelLeft");
    comptr<ILumoChannelAudio> audio = lumo::audio::channelService<ILumoChannelAudio>();
    if (!audio) {
        LUMO_LOG(kTag, 1) << "_initChannelAuido spChannelAudio == NULL";
        return false;
    }
    sigslotConnect(audio->speakableUsersChanged(), this,
                   &LumoChannelAudio::on_speakableUsersChanged);
    sigslotConnect(audio->audioPermissionResult(), this, &LumoChannelAudio::on_checkAudioPermisson);
    return true;
}

bool LumoChannelAudio::_initAudioState() {
    const bool connected = _connectBiz();
    LUMO_LOG(kTag, 1) << "_initAudioState connectBiz=" << connected;
    return connected;
}

bool LumoChannelAudio::_connectBiz() {
    using Self = LumoChannelAudio;
    // Each interface is connected on its own as far as it is found; the result only reports
    // whether all six were there.
    comptr<IChannelAudioLogic> audio = logic();
    if (audio) {
        sigslotConnect(audio->accompanyOn.changed(), this, &Self::on_accompany);
        sigslotConnect(audio->recording.changed(), this, &Self::on_record);
        sigslotConnect(audio->speakerOn.changed(), this, &Self::on_speaker);
        // rule_micphone is attached to aboutToChange, so it can veto a microphone switch before
        // on_micphone sees the new value.
        sigslotConnect(audio->micphoneOn.aboutToChange(), this, &Self::rule_micphone);
        sigslotConnect(audio->micphoneOn.changed(), this, &Self::on_micphone);
        sigslotConnect(audio->voiceChange.changed(), this, &Self::on_voiceChange);
        sigslotConnect(audio->speakerVolume.changed(), this, &Self::on_speakerVolume);
        sigslotConnect(audio->micphoneVolume.changed(), this, &Self::on_micphoneVolume);
        sigslotConnect(audio->speakStyle.changed(), this, &Self::on_speakStyle);
        sigslotConnect(audio->speakKey.changed(), this, &Self::on_speakKey);
        sigslotConnect(audio->deviceEvent.changed(), this, &Self::on_deviceEvent);
        sigslotConnect(audio->micphoneLevel.changed(), this, &Self::on_micphoneLevel);
        sigslotConnect(audio->talking.changed(), this, &Self::on_talking);
        sigslotConnect(audio->audioNotice, this, &Self::on_audioNotice);
    }

    // Whatever may change the speak state asks for it afresh.
    comptr<ILumoChannelUserList> users = channelUserList();
    if (users)
        sigslotConnect(users->usersInfoChanged(), this, &Self::_on_usersInfoChanged);
    comptr<ILumoChannelInfomation> info = lumo::audio::channelService<ILumoChannelInfomation>();
    if (info)
        sigslotConnect(info->informationChanged(), this, &Self::_on_channelInfoChanged);
    comptr<ILumoChannelMaiXuList> queue = lumo::audio::channelService<ILumoChannelMaiXuList>();
    if (queue) {
        // Old-style Qt signal signatures. Every queue change leads to the same slot, which asks
        // for the speak state again.
        static const char* const kQueueSignals[] = {
            SIGNAL(maixuStyleChanged(int)),
            SIGNAL(maixuAdd(const QList<UID_T>&)),
            SIGNAL(maixuRemove(const QList<UID_T>&)),
            SIGNAL(maixuMoved(UID_T, UID_T)),
            SIGNAL(maixuRemoveAll()),
            SIGNAL(multiMaiChanged(UID_T, UID_T, bool)),
            SIGNAL(maixuControlled(UID_T)),
            SIGNAL(maixuReleased(UID_T)),
            SIGNAL(maixuForbade(UID_T)),
            SIGNAL(maixuAllowed(UID_T)),
        };
        for (const char* signal : kQueueSignals)
            queue->connect(signal, this, SLOT(on_updateSpeakState()), Qt::UniqueConnection);
    }
    comptr<ILumoChannelRulerChecker> checker =
        lumo::audio::channelService<ILumoChannelRulerChecker>();
    if (checker) {
        // The checker may offer neither signal; a null pointer skips that connection without
        // failing this step.
        if (sigslot::signal1<bool>* freeAudio = checker->freeAudioEnableChanged())
            sigslotConnect(*freeAudio, this, &Self::_on_sigFreeAudioEnableChangedSig);
        if (sigslot::signal1<uintptr_t>* result = checker->checkResult())
            sigslotConnect(*result, this, &Self::_on_sigRulerCheckerArrived);
    }
    comptr<ILumoChannelVoiceInfo> voice = lumo::audio::channelService<ILumoChannelVoiceInfo>();
    if (voice) {
        sigslotConnect(voice->speakingUsersChanged(), this, &Self::_on_talkingUsersChanged);
        sigslotConnect(voice->userStopTalking(), this, &Self::_on_userStopTalking);
        sigslotConnect(voice->selfStartTalking(), this, &Self::_on_selfStartTalking);
        sigslotConnect(voice->selfStopTalking(), this, &Self::_on_selfStopTalking);
    }
    // Connections already made stay in place when this returns false; initAudio removes them.
    return audio && users && info && queue && checker && voice;
}

// The connection flag stays: a later initAudio on this object refreshes the values but
// does not reconnect (the channel objects are made afresh at the next entry).
void LumoChannelAudio::on_channelLeft() {
    LUMO_LOG(kTag, 1) << "on_channelLeft";
    // m_connected is left as it is, so a later initAudio only replays values and does not
    // reconnect.
    _disconnect();
}

void LumoChannelAudio::_disconnect() {
    disconnect_all();
    KZSettings::unregisterTagChangeNotify(kAudioTag, this, kMicphoneStyleSlot);
    // The microphone that this object switched off for a limited user is the user's again.
    if (m_isLimitedUser && m_limitedMuted)
        KZSettings(kConfigGroup)
            .setTagValue(QStringLiteral("config/audio/inputdevice/mute"), QStringLiteral("0"),
                         false);
}

// ---- The audio logic's values ----

void LumoChannelAudio::on_accompany(int value) {
    LUMO_LOG(kTag, 1) << "on_accompany " << value;
    // The first argument is always 1 here; the state is 1 only for an accompaniment value of
    // exactly 1, and any other value gives 0.
    emit accompanyStateUpdated(1, value == 1 ? 1 : 0);
}

void LumoChannelAudio::on_record(int value) {
    LUMO_LOG(kTag, 1) << "on_record " << value;
    emit recordUpdated(quint32(value));
}

void LumoChannelAudio::on_speaker(int value) {
    LUMO_LOG(kTag, 1) << "on_speaker " << value;
    emit muteSpeakerUpdated(quint32(value));
}

void LumoChannelAudio::rule_micphone(int value, bool& veto) {
    LUMO_LOG(kTag, 1) << "rule_micphone " << value << " canSwitch=" << m_canSwitchMuteMicphone;
    // Only sets the veto and never clears it, so a veto already given by another receiver stands.
    if (!m_canSwitchMuteMicphone)
        veto = true;
}

void LumoChannelAudio::on_micphone(int value) {
    LUMO_LOG(kTag, 1) << "on_micphone " << value;
    emit muteMicphoneUpdated(quint32(value));
    // A microphone value of 0 means muted. The speak state is asked for again because MicphoneOff
    // depends on this flag.
    m_micMuted = value == 0;
    _requestSpeakState();
}

void LumoChannelAudio::on_voiceChange(int value) {
    LUMO_LOG(kTag, 1) << "on_voiceChange " << value;
    emit voiceChangeUpdated(quint32(value));
}

void LumoChannelAudio::on_speakerVolume(double value) {
    LUMO_LOG(kTag, 1) << "on_speakerVolume " << value;
    emit speakerVolumeUpdated(shownPercent(value));
}

void LumoChannelAudio::on_micphoneVolume(double value) {
    LUMO_LOG(kTag, 1) << "on_micphoneVolume " << value;
    emit micphoneVolumeUpdated(shownPercent(value));
}

// Comes many times a second while the user speaks: one lookup, nothing more.
void LumoChannelAudio::on_micphoneLevel(double level) {
    LUMO_LOG(kTag, 1) << "on_micphoneLevel " << level;
    // With the accompaniment on, a level above 0.01 shows state 1 and anything at or below it
    // shows 3; for example 0.005 gives 3.
    emit micphoneLevel(shownPercent(level));
    comptr<IChannelAudioLogic> audio = logic();
    // The logic is looked up on every level change.
    if (audio && audio->accompanyOn.get() == 1)
        emit accompanyStateUpdated(1, level > 0.01 ? 1 : 3);
}

void LumoChannelAudio::on_micphoneStyle() {
    const KZSettings config(kConfigGroup);
    const int voiceChange =
        config.tagValue(QStringLiteral("config/audio/voiceChange/enable"), QString()).toInt();
    const bool enhance =
        config.tagValue(QStringLiteral("config/audio/microphone/enhance/enable"), QString())
            .toInt() > 0;
    // Voice change takes precedence over enhancement: both enabled gives 2, only enhancement gives
    // 1, neither gives 0. Missing tags read as empty text, which converts to 0.
    const quint32 style = voiceChange > 0 ? 2 : enhance ? 1 : 0;
    LUMO_LOG(kTag, 1) << "on_micphoneStyle " << style;
    emit micphoneStyleUpdated(style);
}

// ---- Plain invokables ----

void LumoChannelAudio::muteSpeaker() {
    if (comptr<IChannelAudioLogic> audio = logic())
        lumo::audio::toggle(audio->speakerOn);
}

void LumoChannelAudio::speakerVolume(int volume) {
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio)
        return;
    // The speaker is switched on before the volume is set, so changing the volume from a page also
    // turns the speaker on.
    if (audio->speakerOn.get() != 1)
        audio->speakerOn.set(1);
    audio->speakerVolume.set(volumeFraction(volume));
}

// Hundredths as the client compares them, so that 0.57 gives 57 (0.57 * 100 is just
// below 57) while 0.559 still gives 55.
int LumoChannelAudio::getSpeakerVolume() {
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio)
        return 0;
    const double hundredths = std::floor(audio->speakerVolume.get() * 100 + 1e-9);
    // The clamp keeps a negative or oversized stored fraction inside the range of int before the
    // conversion.
    return int(qBound(0.0, hundredths, double(std::numeric_limits<int>::max())));
}

void LumoChannelAudio::muteMicphone() {
    if (comptr<IChannelAudioLogic> audio = logic())
        lumo::audio::toggle(audio->micphoneOn);
}

void LumoChannelAudio::setMuteMicphone(bool mute) {
    setValue(&IChannelAudioLogic::micphoneOn, mute ? 0 : 1);
}

void LumoChannelAudio::setCanSwitchMuteMicphone(bool b) {
    // Read by rule_micphone on the next microphone switch; it does not change the current
    // microphone state.
    m_canSwitchMuteMicphone = b;
}

void LumoChannelAudio::micphoneVolume(int volume) {
    if (comptr<IChannelAudioLogic> audio = logic())
        audio->micphoneVolume.set(volumeFraction(volume));
}

bool LumoChannelAudio::unmuteSysSpeaker() {
    // Returns false only when there is no audio logic; setValue returns true once the value has
    // been set.
    return setValue(&IChannelAudioLogic::sysSpeakerOn, 1);
}

bool LumoChannelAudio::useNewDevice() {
    return setValue(&IChannelAudioLogic::deviceEvent, 1);
}

bool LumoChannelAudio::getVoiceChange() {
    return valueIsOne(&IChannelAudioLogic::voiceChange);
}

void LumoChannelAudio::setVoiceChange(bool on) {
    setValue(&IChannelAudioLogic::voiceChange, on ? 1 : 0);
}

void LumoChannelAudio::setCanSwitchVoiceChange(bool b) {
    // The tag stores the opposite of b: allowing the switch writes "0" to disablechanged and
    // forbidding it writes "1".
    KZSettings(kConfigGroup)
        .setTagValue(QStringLiteral("config/audio/voiceChange/disablechanged"),
                     b ? QStringLiteral("0") : QStringLiteral("1"), true);
}

bool LumoChannelAudio::isProSpeakerOn() {
    return valueIsOne(&IChannelAudioLogic::speakerOn);
}

void LumoChannelAudio::switchProSpeaker(bool on) {
    comptr<IChannelAudioLogic> audio = logic();
    if (!audio)
        return;
    const int wanted = on ? 1 : 0;
    // Sets speakerOn only when it differs from the wanted value, unlike switchProVad, which always
    // sets its value.
    if (audio->speakerOn.get() != wanted)
        audio->speakerOn.set(wanted);
}

bool LumoChannelAudio::isProVadOn() {
    return valueIsOne(&IChannelAudioLogic::proVad);
}

void LumoChannelAudio::switchProVad(bool on) {
    setValue(&IChannelAudioLogic::proVad, on ? 1 : 0);
}

// ---- Who is talking ----

QList<qreal> LumoChannelAudio::getTalkingUsers() {
    // Without the voice info an empty list comes back. Uids travel to pages as qreal, which holds
    // integers exactly only up to 2^53.
    comptr<ILumoChannelVoiceInfo> voice = lumo::audio::channelService<ILumoChannelVoiceInfo>();
    if (!voice)
        return {};
    const QList<uint64_t> uids = voice->speakingUsers();
    return toQrealList(QList<quint64>(uids.begin(), uids.end()));
}

void LumoChannelAudio::_on_talkingUsersChanged(QList<uint64_t> uids) {
    // The same uid-to-qreal conversion that getTalkingUsers uses, so pushed lists and fetched
    // lists agree.
    emit usersTalkingUpdated(toQrealList(QList<quint64>(uids.begin(), uids.end())));
}

void LumoChannelAudio::_on_userStopTalking(UID_T uid) {
    emit userStopTalking(qreal(uid));
}

void LumoChannelAudio::_on_selfStartTalking() {
    emit selfStartTalking();
}

void LumoChannelAudio::_on_selfStopTalking() {
    emit selfStopTalking();
}
