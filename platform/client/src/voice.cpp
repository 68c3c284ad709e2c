// The stand-in client's voice state of users: ignore-voice and volume side values, the
// permission checker's user list and the voice information.
#include <cstring>
#include <string>

#include "client/testing.h"
#include "serviceinfo.h"

namespace client::testing {

namespace {

// Formats as "name(uid, value)"; bools appear as 0 or 1, so the result reads like
// "setIgnoreVoice(7, 1)".
std::string call(const char* name, uint64_t uid, uint64_t value) {
    return std::string(name) + "(" + std::to_string(uid) + ", " + std::to_string(value) + ")";
}

}  // namespace

PropBag& PropBag::setSide(const wchar_t* name, uint32_t value) {
    // Side values live in m_sides, apart from the bag's fields, so a field and a side value of the
    // same name keep separate values.
    m_sides[name] = value;
    return *this;
}

uint32_t PropBag::side(const wchar_t* name) const {
    auto it = m_sides.find(name);
    // A missing name reads as 0, the same as a stored 0; hasSideValue tells the two apart.
    return it == m_sides.end() ? 0 : it->second;
}

int PropBag::hasSideValue(const NAME_ID& id) {
    const wchar_t* name = query_name(id);
    // A name id with no registered name counts as absent. In that case getSideValue gives 0 and
    // setSideValue does nothing.
    return name && hasSide(name) ? 1 : 0;
}

uint32_t PropBag::getSideValue(const NAME_ID& id) {
    const wchar_t* name = query_name(id);
    return name ? side(name) : 0;
}

void PropBag::setSideValue(const NAME_ID& id, uint32_t value) {
    if (const wchar_t* name = query_name(id))
        setSide(name, value);
}

void ChannelUserList::setIgnoreVoice(uint64_t uid, bool ignore) {
    // Records the call even for a uid that is not in the list, but sets the bIsIgnoreVoice field
    // only on a listed user.
    voiceCalls.push_back(call("setIgnoreVoice", uid, ignore));
    auto it = users.find(uid);
    if (it != users.end())
        it->second->setBool(L"bIsIgnoreVoice", ignore);
}

void ChannelUserList::setUserSpeakerVolume(uint64_t uid, uint32_t volume) {
    voiceCalls.push_back(call("setUserSpeakerVolume", uid, volume));
}

IUnk* ChannelRulerChecker::queryMore(const char* id) {
    // Checks the channel-information id first, and only while answersChannelInfo is set.
    if (answersChannelInfo && std::strcmp(id, kz_interface_id<ILumoChannelInfomation>::text()) == 0)
        return channelServiceInfo();
    if (!userList || std::strcmp(id, kz_interface_id<ILumoChannelUserList>::text()) != 0)
        return nullptr;
    // Adds a reference that the caller owns and must release.
    userList->AddRef();
    return static_cast<ILumoChannelUserList*>(userList.get());
}

void ChannelVoiceInfo::setUserVoiceIgnored(uint64_t uid, bool ignored) {
    // Only records; no user state changes.
    calls.push_back(call("setUserVoiceIgnored", uid, ignored));
}

void ChannelVoiceInfo::showSpokenUsersView() {
    calls.push_back("showSpokenUsersView");
}

}  // namespace client::testing
