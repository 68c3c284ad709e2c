// The microphone panel's map: what it is computed from, and when.
#include <set>
#include <string>

#include "client/channelservice.h"
#include "gexfw/settings.h"
#include "roomweb/channel/lumochannelmicrophone.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

namespace {

const char* const kTag = "LumoCefMicrophone";

// The checker's items behind the panel's manager rights.
const std::set<uint32_t> kPanelItems = {1, 53, 54, 55, 56, 57, 58};
// Roles above this are more than guests.
constexpr int kGuestRole = 25;

// 0 the own user may join the queue, 1 only the sub-channel's guest limit keeps it out,
// 2 the checker does not allow it (nor does a missing checker); 0 without the
// sub-channel's record.
int canJoinMic(const comptr<ILumoChannelInfomation>& info, IPropBagWrapper* subChannel,
               uint32_t subSid, uint64_t myUid) {
    if (!subChannel)
        return 0;
    comptr<ILumoChannelRulerChecker> checker;
    if (!queryInterface(info, checker))
        return 2;
    // The subject is set before the checker is asked anything here.
    checker->setSubject(subSid, myUid);
    if (!checker->canJoinQueue())
        return 2;
    comptr<ILumoChannelUserList> users;
    // A missing user list counts as role 0, a guest.
    const int role = queryInterface(info, users) ? users->getUserRole(myUid, subSid) : 0;
    PropBagReader bag(subChannel);
    // Any one of three things lets the user in: a role above 25, a nonzero dwGuestJoinMaiXu, or
    // the guest limit switched off. Example: role 20, dwGuestJoinMaiXu 0 and bGuestEnableLimit
    // true give 1; the same with role 30 gives 0.
    if (role > kGuestRole || bag.getUInt32(nameid::dwGuestJoinMaiXu) != 0 ||
        !bag.getBool(nameid::bGuestEnableLimit))
        return 0;
    return 1;
}

}  // namespace

void LumoChannelMicrophone::_refreshPermissions() {
    comptr<ILumoChannelRulerChecker> checker =
        getServiceInterface<ILumoChannelRulerChecker>(comRoot(), lumo::service::kChannelService);
    // A checker with a result signal gets an asynchronous request for the kPanelItems items,
    // tagged with m_cookie, and the panel waits for _on_checkResult; otherwise the panel is
    // computed and published now, so a call never does both.
    if (checker && checker->checkResult()) {
        const std::string request = checker->prepareCheck(kPanelItems);
        checker->asyncCheck(currentSubSid(), currentMyUid(), m_cookie, request);
        return;
    }
    _emitPanelInfo();
}

MicrophonePanelInfo LumoChannelMicrophone::_computePanel() const {
    // Every field starts at its struct default, so a missing queue, checker or information service
    // leaves its fields false and canJoinMic at 2.
    MicrophonePanelInfo panel;
    panel.sid = currentSubSid();
    panel.uid = currentMyUid();
    const char* const service = lumo::service::kChannelService;
    if (auto queue = getServiceInterface<ILumoChannelMaiXuList>(comRoot(), service)) {
        panel.isKongMai = queue->isKongMai();
        panel.isAllowMaixu = queue->isAllowMaixu();
    }
    if (auto checker = getServiceInterface<ILumoChannelRulerChecker>(comRoot(), service)) {
        // Every check is made for the sub-channel and uid read at the top, the same pair the
        // record keeps.
        checker->setSubject(panel.sid, panel.uid);
        panel.canEditChannelMessage = checker->canEditChannelMessage();
        panel.canShowAsManager = checker->canShowAsManager();
        panel.canDisableQueue = checker->canDisableQueue();
        panel.canAllowQueue = checker->canAllowQueue();
        panel.canMuteQueue = checker->canMuteQueue();
        panel.canUnmuteQueue = checker->canUnmuteQueue();
    }
    if (auto info = getServiceInterface<ILumoChannelInfomation>(comRoot(), service)) {
        comptr<IPropBagWrapper> subChannel = info->getSubChannelInfo(panel.sid);
        PropBagReader bag(subChannel.get());
        // Voice in free mode is off only when the record exists and both guest voice and the guest
        // limit are set; a missing record gives true.
        panel.bVoiceInFree = !(subChannel && bag.getBool(nameid::bGuestVoice) &&
                               bag.getBool(nameid::bGuestEnableLimit));
        panel.canJoinMic = canJoinMic(info, subChannel.get(), panel.sid, panel.uid);
    }
    panel.channelStyle = m_channelStyle;
    // Membership comes from the local set, not the client, so it is as current as the last add,
    // remove, clear or reset event.
    panel.amIInMaixu = m_queueMembers.contains(panel.uid);
    // True until a page marked the first join.
    panel.webJoinedMaixu = KZSettings(QStringLiteral("misc"))
                               .tagValue(QStringLiteral("misc/Channel/webJoinedMaixu"),
                                         QStringLiteral("0")) == QLatin1String("0");
    return panel;
}

void LumoChannelMicrophone::_emitPanelInfo() {
    // The record is stored first; the map then reads sid and uid afresh instead of taking them
    // from the record, and sends uid as a double.
    m_panel = _computePanel();
    const MicrophonePanelInfo& p = m_panel;
    const QVariantMap map = {
        {QStringLiteral("isKongMai"), p.isKongMai},
        {QStringLiteral("isAllowMaixu"), p.isAllowMaixu},
        {QStringLiteral("sid"), currentSubSid()},
        {QStringLiteral("uid"), qreal(currentMyUid())},
        {QStringLiteral("canEditChannelMessage"), p.canEditChannelMessage},
        {QStringLiteral("canShowAsManager"), p.canShowAsManager},
        {QStringLiteral("canDisableQueue"), p.canDisableQueue},
        {QStringLiteral("canAllowQueue"), p.canAllowQueue},
        {QStringLiteral("canMuteQueue"), p.canMuteQueue},
        {QStringLiteral("canUnmuteQueue"), p.canUnmuteQueue},
        {QStringLiteral("bVoiceInFree"), p.bVoiceInFree},
        {QStringLiteral("canJoinMic"), p.canJoinMic},
        {QStringLiteral("channelStyle"), p.channelStyle},
        {QStringLiteral("amIInMaixu"), p.amIInMaixu},
        {QStringLiteral("webJoinedMaixu"), p.webJoinedMaixu},
    };
    LUMO_LOG(kTag, 1) << "LumoChannelMicrophone _emitPanelInfo isKongMai=" << p.isKongMai
                      << ", isAllowMaixu=" << p.isAllowMaixu << ", sid=" << p.sid
                      << ", uid=" << p.uid << ", canEditChannelMessage=" << p.canEditChannelMessage
                      << ", canShowAsManager=" << p.canShowAsManager
                      << ", canDisableQueue=" << p.canDisableQueue
                      << ", canAllowQueue=" << p.canAllowQueue
                      << ", canMuteQueue=" << p.canMuteQueue
                      << ", canUnmuteQueue=" << p.canUnmuteQueue
                      << ", bVoiceInFree=" << p.bVoiceInFree << ", canJoinMic=" << p.canJoinMic
                      << ", channelStyle=" << p.channelStyle << ", amIInMaixu=" << p.amIInMaixu
                      << ", webJoinedMaixu=" << p.webJoinedMaixu;
    emit setMicrophoneInfo(map);
    // Leaving is enabled whenever the own user is out of the queue; while the user is in it, the
    // leave state is left to _on_added and the timer.
    if (!p.amIInMaixu)
        emit setLeaveMaixuStatus(true);
}

void LumoChannelMicrophone::_on_checkResult(uintptr_t cookie) {
    lumo::guarded("LumoChannelMicrophone::_on_checkResult", [&] {
        // Answers carrying another object's cookie are ignored, since several objects may hear the
        // same result signal.
        if (cookie == m_cookie)
            _emitPanelInfo();
    });
}

// The change is the client's, alive for the call; nothing of it is kept.
void LumoChannelMicrophone::_on_usersInfoChanged(IUserInfoChange*) {
    // User and channel changes may alter roles and rights, so both handlers just ask for
    // permissions again.
    lumo::guarded("LumoChannelMicrophone::_on_usersInfoChanged", [&] { _refreshPermissions(); });
}

void LumoChannelMicrophone::_on_informationChanged() {
    lumo::guarded("LumoChannelMicrophone::_on_informationChanged", [&] { _refreshPermissions(); });
}
