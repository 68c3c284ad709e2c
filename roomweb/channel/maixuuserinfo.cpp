/*
 * Fills one microphone-queue row from the client and turns it into the map pages draw.
 * fillUserInfo takes the member's record from the channel user list, and readRecord copies the
 * display fields from it. isUserSpeaking then sets the speaking flag, and readFromChannelService
 * adds the nick colour and multi-microphone membership from the channel service object. Rows
 * compare field by field so that unchanged rows need not be published again. When the list or the
 * record is missing, filling stops with a status code, and fillStatusText gives that code a text.
 */
#include "roomweb/channel/maixuuserinfo.h"

#include <QCoreApplication>
#include <algorithm>

#include "client/channelwindow.h"
#include "client/maixulist.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

namespace {

const char* const kTag = "LumoCefMicrophone";

// The client's form of a member's record that the queue reads.
constexpr int kQueueRecordForm = 2;
// The purpose under which the channel window gives a nick colour for the queue.
constexpr int kQueueNickColour = 0;
// What the colour holds unless the window writes another.
constexpr uint32_t kUntouchedNickColour = 2;
// VIP levels above this are shown as this.
constexpr uint32_t kTopVipLevel = 9;
// Added to the speaking state of a member in the multi-microphone set.
constexpr int kMultiMaiSpeakingOffset = 3;

void readRecord(IPropBagWrapper* bag, MaixuUserInfo& info) {
    // The raw bag is wrapped for the helpers that take a comptr; the caller's own comptr keeps the
    // record alive for the whole call.
    comptr<IPropBagWrapper> held(bag);
    PropBagReader user(bag);
    info.pid = user.getUInt32(nameid::dwPid);
    info.nick = displayNickname(
        user.nickname(), QCoreApplication::translate("LumoChannelMicrophoneList", "Lumo_User"));
    info.role = static_cast<int>(user.getUInt32(nameid::dwRole));
    info.gender = user.getByte(nameid::btSex);
    // These helpers read info.uid, so the caller must set it before fillUserInfo runs.
    info.canHandle = userCanHandle(info.uid, held);
    info.officialuid = isOfficialUid(info.uid, held);
    info.officiallumono = isOfficialLumoNumber(held);
    info.vip = user.getUInt32(nameid::bIsVip) != 0;
    info.superVip = user.getUInt32(nameid::bSuperVipName) != 0;
    info.svip = isSvip(held);
    // A record level of 12 is shown as 9; levels 0 through 9 pass unchanged.
    info.vipLevel = std::min<uint32_t>(user.getByte(nameid::btVipLevel), kTopVipLevel);
    info.svipLevel = svipLevel(held);
    info.superVipName2 = isSuperVipName2(held);
    info.annualVip = isAnnualVip(held);
    info.sortTipsType = sortTipsType(held);
    info.activity = user.getUInt32(nameid::dwActive);
    // Read from the raw bag, and left out of operator==, so a change here alone does not mark the
    // row as changed.
    info.pluginExtent = userPluginExtentMap(bag);
}

// The nick colour and the multi-microphone membership, from the channel service object.
void readFromChannelService(IKZComRoot* comRoot, MaixuUserInfo& info) {
    comptr<IUnk> service;
    if (comRoot)
        comRoot->getService(lumo::service::kChannelService, service);
    if (!service)
        return;
    comptr<ILumoChannelWindow> window;
    if (queryInterface(service, window)) {
        // When the window writes no colour, 2 stays and becomes "2". QString::number in base 16
        // gives lowercase digits without leading zeros, so 0x00ff88 becomes "ff88".
        const uint32_t colour =
            requestNickColour(window.get(), info.uid, kQueueNickColour, kUntouchedNickColour);
        info.nickColor = QString::number(colour, 16);
    }
    comptr<ILumoChannelMaiXuList> queue;
    // Without the queue interface, inMultiMai keeps the value it had before (false by default),
    // and the log line below still reports it.
    if (queryInterface(service, queue))
        info.inMultiMai = queue->isInMutiMai(info.uid);
    LUMO_LOG(kTag, 1) << "uid=" << info.uid << ", isInMutiMai=" << info.inMultiMai;
}

}  // namespace

bool MaixuUserInfo::operator==(const MaixuUserInfo& o) const {
    return uid == o.uid && pid == o.pid && nick == o.nick && role == o.role && gender == o.gender &&
           nickColor == o.nickColor && speaking == o.speaking && inMultiMai == o.inMultiMai &&
           canHandle == o.canHandle && officialuid == o.officialuid &&
           officiallumono == o.officiallumono && vip == o.vip && superVip == o.superVip &&
           svip == o.svip && vipLevel == o.vipLevel && svipLevel == o.svipLevel &&
           superVipName2 == o.superVipName2 && annualVip == o.annualVip &&
           sortTipsType == o.sortTipsType && activity == o.activity;
}

QVariantMap MaixuUserInfo::toVariantMap() const {
    // Speaking while in the multi-microphone set gives 4 and silent in the set gives 3; outside
    // the set the state is just 0 or 1.
    const int speakingState = int(speaking) + (inMultiMai ? kMultiMaiSpeakingOffset : 0);
    return {
        {QStringLiteral("uid"), qreal(uid)},
        {QStringLiteral("pid"), qreal(pid)},
        {QStringLiteral("nick"), nick},
        {QStringLiteral("role"), role},
        {QStringLiteral("gender"), gender},
        {QStringLiteral("nickColor"), nickColor},
        {QStringLiteral("speakingState"), speakingState},
        {QStringLiteral("canHandle"), canHandle},
        {QStringLiteral("officialuid"), officialuid},
        {QStringLiteral("officiallumono"), officiallumono},
        {QStringLiteral("vip"), vip},
        {QStringLiteral("superVip"), superVip},
        {QStringLiteral("svip"), svip},
        {QStringLiteral("vipLevel"), vipLevel},
        {QStringLiteral("svipLevel"), svipLevel},
        {QStringLiteral("superVipName2"), superVipName2},
        {QStringLiteral("annualVip"), annualVip},
        {QStringLiteral("sortTipsType"), sortTipsType},
        {QStringLiteral("activity"), activity},
        {QStringLiteral("strPluginExtent"), pluginExtent},
    };
}

namespace maixu {

// Any code outside the enum, such as 3 or -1, falls to "Status Error.".
const char* fillStatusText(int status) {
    switch (status) {
        case kFillSuccess:
            return "Success.";
        case kUserListEmpty:
            return "User List Empty.";
        case kUserInfoInvalid:
            return "ChannelUInfo invalid.";
        default:
            return "Status Error.";
    }
}

int fillUserInfo(IKZComRoot* comRoot, MaixuUserInfo& info) {
    // The user list is taken from the channel, not from comRoot; comRoot serves only the colour
    // and membership lookup.
    comptr<ILumoChannelUserList> users = channelUserList();
    if (!users)
        return kUserListEmpty;
    comptr<IPropBagWrapper> bag = users->getUserData(info.uid, kQueueRecordForm);
    if (!bag)
        return kUserInfoInvalid;
    readRecord(bag.get(), info);
    // Set after the record is read, and before the channel service lookup, which may return early
    // without touching it.
    info.speaking = isUserSpeaking(info.uid) ? 1 : 0;
    readFromChannelService(comRoot, info);
    // Success only means the record was read; the nick colour and membership stay as they were if
    // the channel service or its interfaces are missing.
    return kFillSuccess;
}

}  // namespace maixu
