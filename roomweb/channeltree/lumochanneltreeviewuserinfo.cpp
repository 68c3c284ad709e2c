#include "roomweb/channeltree/lumochanneltreeviewuserinfo.h"

#include <QCoreApplication>
#include <algorithm>

#include "client/channelservice.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/channel/base/variantconvertor.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"

namespace {

// The purpose under which the channel window gives a nick colour for the tree.
constexpr int kTreeNickColour = 2;
// VIP levels above this are shown as this.
constexpr uint32_t kTopVipLevel = 9;

}  // namespace

QVariantMap LumoChannelTreeViewUserInfoConvertor::toVariantMap(
    const LumoChannelTreeViewUserInfo& row) {
    return convertToVariantMap<LumoChannelTreeViewUserInfoConvertor>(row);
}

qreal LumoChannelTreeViewUserInfoConvertor::uid() const {
    return qreal(m_row.uid);
}

quint64 LumoChannelTreeViewUserInfoConvertor::pid() const {
    return m_row.pid;
}

QString LumoChannelTreeViewUserInfoConvertor::nickname() const {
    return m_row.nickname;
}

int LumoChannelTreeViewUserInfoConvertor::gender() const {
    return m_row.gender;
}

QString LumoChannelTreeViewUserInfoConvertor::signature() const {
    return m_row.signature;
}

bool LumoChannelTreeViewUserInfoConvertor::bindedPhone() const {
    return m_row.bindedPhone;
}

bool LumoChannelTreeViewUserInfoConvertor::vip() const {
    return m_row.vip;
}

quint32 LumoChannelTreeViewUserInfoConvertor::vipLevel() const {
    return m_row.vipLevel;
}

bool LumoChannelTreeViewUserInfoConvertor::vipFace() const {
    return m_row.vipFace;
}

bool LumoChannelTreeViewUserInfoConvertor::superVip() const {
    return m_row.superVip;
}

bool LumoChannelTreeViewUserInfoConvertor::annualVip() const {
    return m_row.annualVip;
}

bool LumoChannelTreeViewUserInfoConvertor::officialuid() const {
    return m_row.officialuid;
}

bool LumoChannelTreeViewUserInfoConvertor::officiallumono() const {
    return m_row.officiallumono;
}

bool LumoChannelTreeViewUserInfoConvertor::svip() const {
    return m_row.svip;
}

quint32 LumoChannelTreeViewUserInfoConvertor::svipLevel() const {
    return m_row.svipLevel;
}

bool LumoChannelTreeViewUserInfoConvertor::superVipName2() const {
    return m_row.superVipName2;
}

quint32 LumoChannelTreeViewUserInfoConvertor::sortTipsType() const {
    return m_row.sortTipsType;
}

bool LumoChannelTreeViewUserInfoConvertor::canHandle() const {
    return m_row.canHandle;
}

bool LumoChannelTreeViewUserInfoConvertor::purpleDiamond() const {
    return m_row.purpleDiamond;
}

qreal LumoChannelTreeViewUserInfoConvertor::lumoNumber() const {
    return qreal(m_row.lumoNumber);
}

quint32 LumoChannelTreeViewUserInfoConvertor::level() const {
    return m_row.level;
}

quint32 LumoChannelTreeViewUserInfoConvertor::rewardsPoint() const {
    return m_row.rewardsPoint;
}

quint32 LumoChannelTreeViewUserInfoConvertor::activity() const {
    return m_row.activity;
}

int LumoChannelTreeViewUserInfoConvertor::role() const {
    return m_row.role;
}

quint32 LumoChannelTreeViewUserInfoConvertor::rewardsPonitInChannel() const {
    return m_row.rewardsPonitInChannel;
}

bool LumoChannelTreeViewUserInfoConvertor::enableVoice() const {
    return m_row.enableVoice;
}

bool LumoChannelTreeViewUserInfoConvertor::enableText() const {
    return m_row.enableText;
}

QString LumoChannelTreeViewUserInfoConvertor::displaySignature() const {
    return m_row.displaySignature;
}

QString LumoChannelTreeViewUserInfoConvertor::displayNickname() const {
    return m_row.displayNickname;
}

bool LumoChannelTreeViewUserInfoConvertor::speaking() const {
    return m_row.speaking;
}

quint32 LumoChannelTreeViewUserInfoConvertor::speakVolume() const {
    return m_row.speakVolume;
}

bool LumoChannelTreeViewUserInfoConvertor::ignoreVoice() const {
    return m_row.ignoreVoice;
}

bool LumoChannelTreeViewUserInfoConvertor::ignoreText() const {
    return m_row.ignoreText;
}

QString LumoChannelTreeViewUserInfoConvertor::nickColor() const {
    return m_row.nickColor;
}

QVariantMap LumoChannelTreeViewUserInfoConvertor::strPluginExtent() const {
    return m_row.strPluginExtent;
}

bool LumoChannelTreeViewUserInfoConvertor::settled() const {
    return m_row.settled;
}

std::unique_ptr<LumoChannelTreeViewUserInfo> buildTreeViewUserInfo(IPropBagWrapper* bag) {
    if (!bag)
        return nullptr;
    comptr<IPropBagWrapper> held(bag);
    PropBagReader user(bag);
    auto row = std::make_unique<LumoChannelTreeViewUserInfo>();
    row->uid = user.getUInt64(nameid::dwUid);
    row->pid = user.getUInt32(nameid::dwPid);
    row->nickname = QString::fromWCharArray(user.nickname());
    row->gender = user.getByte(nameid::btSex);
    row->signature = QString::fromWCharArray(user.signature());
    row->bindedPhone = user.getBool(nameid::bIsBindMobile);
    row->vip = user.getBool(nameid::bIsVip);
    row->vipLevel = std::min<uint32_t>(user.getByte(nameid::btVipLevel), kTopVipLevel);
    row->vipFace = user.getBool(nameid::bVipFace);
    row->superVip = user.getBool(nameid::bSuperVipName);
    row->annualVip = isAnnualVip(held);
    row->officialuid = isOfficialUid(row->uid, held);
    row->officiallumono = isOfficialLumoNumber(held);
    row->svip = isSvip(held);
    row->svipLevel = svipLevel(held);
    row->superVipName2 = isSuperVipName2(held);
    row->sortTipsType = sortTipsType(held);
    row->canHandle = userCanHandle(row->uid, held);
    row->purpleDiamond = user.getBool(nameid::bPurpleDiamond);
    row->lumoNumber = user.getUInt64(nameid::dwLumoId);
    row->level = static_cast<uint32_t>(user.userLevel());
    row->rewardsPoint = user.getUInt32(nameid::dwUinfoJifen);
    row->activity = user.getUInt32(nameid::dwActive);
    row->role = static_cast<int>(user.getUInt32(nameid::dwRole));
    row->rewardsPonitInChannel = user.getUInt32(nameid::dwSmemberJifen);
    row->enableVoice = user.isEnableVoiceInChannel();
    row->enableText = user.isEnableTextInChannel();
    row->displaySignature = ::displaySignature(user.signature());
    row->displayNickname = ::displayNickname(
        user.nickname(), QCoreApplication::translate("LumoChannelTreeViewUserInfo", "Lumo_User"));
    row->speaking = isUserSpeaking(row->uid);
    row->speakVolume = userSpeakerVolume(held);
    row->ignoreVoice = user.getBool(nameid::bIsIgnoreVoice);
    row->ignoreText = user.getBool(nameid::bIsIgnoreText);
    row->nickColor = userNickColor(row->uid, kTreeNickColour);
    row->strPluginExtent = userPluginExtentMap(bag);
    row->settled = user.getBool(nameid::bIsSettle);
    row->bag = held;
    return row;
}
