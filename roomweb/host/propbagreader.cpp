/*
 * Typed reads of a user's property bag, each guarded so a null bag gives 0, false or empty. The
 * permission questions check the user's own ignore and disable flags first, then copy the rules of
 * the sub-channel named by "dwPid" into SubChannelRules and let allowText or allowVoice decide by
 * role.
 */
#include "roomweb/host/propbagreader.h"

#include <cmath>

#include "client/channelservice.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/nameids.h"

namespace {
// Roles are signed numbers in the client; these are the limits of the permission rules.
constexpr int32_t kGuestRoleMax = 25;
// Roles at or above this may type even when all text in the sub-channel is disabled.
constexpr int32_t kAllTextDisableExemptRole = 150;

int32_t roleOf(const PropBagReader& user) {
    return static_cast<int32_t>(user.getUInt32(nameid::dwRole));
}
}  // namespace

const uint8_t* PropBagReader::getRaw(const NAME_ID& id, uint32_t& length) const {
    // Zeroed first so every failing path, a null bag included, leaves the caller a length of 0.
    length = 0;
    if (!m_bag)
        return nullptr;
    const uint8_t* data = m_bag->getRaw(id, length);
    if (!data)
        length = 0;
    return data;
}

qint64 PropBagReader::userLevel() const {
    // In double from the start: 16p overflows 32 bits for large point values.
    double points = getUInt32(nameid::dwUinfoJifen);
    // For example 3 points: sqrt(49) = 7, (7 - 1) / 2 + 1 = 4; 0 points gives level 1.
    return static_cast<qint64>(std::floor((std::sqrt(16.0 * points + 1.0) - 1.0) / 2.0 + 1.0));
}

const wchar_t* PropBagReader::textOrEmpty(const NAME_ID& id) const {
    const wchar_t* text = has(id) ? getString(id) : nullptr;
    return text ? text : L"";
}

const wchar_t* PropBagReader::nickname() const {
    return textOrEmpty(nameid::strNickname);
}

const wchar_t* PropBagReader::signature() const {
    return textOrEmpty(nameid::strSign);
}

bool PropBagReader::isAnonymousUid() const {
    return has(nameid::bAnnoyUid) && getBool(nameid::bAnnoyUid);
}

PropBagReader::SubChannelRules PropBagReader::SubChannelRules::of(IPropBagWrapper* subChannel) {
    SubChannelRules rules;
    // A null record leaves known false, so both allow checks answer true.
    if (!subChannel)
        return rules;
    const PropBagReader sub(subChannel);
    rules.known = true;
    rules.allTextDisabled = sub.getBool(nameid::bIsAllTextDisable);
    rules.guestTextDisabled = sub.getBool(nameid::bIsGuestTextDisable);
    rules.styled = sub.getByte(nameid::btStyle) != 0;
    rules.guestVoice = sub.getBool(nameid::bGuestVoice);
    return rules;
}

PropBagReader::SubChannelRules PropBagReader::subChannelRules(uint32_t sid) {
    comptr<ILumoChannelInfomation> info =
        getComService<ILumoChannelInfomation>(lumo::service::kChannelService);
    // A missing channel service or a null sub-channel record both end as unknown rules, which
    // allow everything.
    return SubChannelRules::of(info ? info->getSubChannelInfo(sid).get() : nullptr);
}

bool PropBagReader::isEnableTextInChannel() const {
    if (getBool(nameid::bIsIgnoreText) || getBool(nameid::bIsTextDisable))
        return false;
    return subChannelRules(getUInt32(nameid::dwPid)).allowText(roleOf(*this));
}

bool PropBagReader::isEnableVoiceInChannel() const {
    if (getBool(nameid::bIsIgnoreVoice) || getBool(nameid::bIsVoiceDisable))
        return false;
    return subChannelRules(getUInt32(nameid::dwPid)).allowVoice(roleOf(*this));
}

bool PropBagReader::SubChannelRules::allowText(int32_t role) const {
    if (!known)
        return true;
    if (allTextDisabled && role < kAllTextDisableExemptRole)
        return false;
    if (guestTextDisabled && role <= kGuestRoleMax)
        return false;
    return true;
}

bool PropBagReader::SubChannelRules::allowVoice(int32_t role) const {
    if (!known)
        return true;
    // Anyone above guest may always speak; a guest may speak in a styled sub-channel, otherwise
    // only while "bGuestVoice" is not set.
    if (role > kGuestRoleMax)
        return true;
    if (styled)
        return true;
    return !guestVoice;
}
