// The stand-in client's side of users as pages are shown them: the user list's signals,
// forms and nicks, texts kept by key, the channel's managers and who speaks, and the
// services that the user objects ask.
#include "client/testing.h"

namespace client::testing {

namespace {

// Gives an object that the client hands out with a reference per receiver.
void addReferences(IUnk* object, size_t count) {
    for (size_t i = 0; object && i < count; ++i)
        object->AddRef();
}

}  // namespace

PropBag& PropBag::setKeyText(const wchar_t* key, const std::wstring& text) {
    m_keyTexts[key] = text;
    return *this;
}

const wchar_t* PropBag::getTextByKey(const wchar_t* key) {
    // A null key is looked up as the empty key and an unknown key gives null. The returned pointer
    // is valid only while that key's text is left unchanged.
    auto it = m_keyTexts.find(key ? key : L"");
    return it == m_keyTexts.end() ? nullptr : it->second.c_str();
}

comptr<IPropBagWrapper> UserInfoChange::record() {
    return bag ? comptr<IPropBagWrapper>(bag.get()) : comptr<IPropBagWrapper>();
}

uint32_t ChannelUserList::getUserSubSid(uint64_t uid, int flag) {
    // The flag is only recorded. An unknown uid gives 0; otherwise the result is the user's dwPid.
    subSidFlags.record(flag);
    auto it = users.find(uid);
    return it == users.end() ? 0 : it->second->getUInt32(insert_name_id(L"dwPid"));
}

comptr<IPropBagWrapper> ChannelUserList::getUserData(uint64_t uid, int form) {
    userDataForms.record(form);
    // Only forms 1 and 2 answer, both through getUserInfo. Every form is recorded, including those
    // that return empty.
    return form == 1 || form == 2 ? getUserInfo(uid) : comptr<IPropBagWrapper>();
}

std::wstring ChannelUserList::getNickText(uint64_t uid) {
    auto it = users.find(uid);
    if (it == users.end())
        return std::wstring();
    const wchar_t* nick = it->second->getString(insert_name_id(L"strNickname"));
    // A missing user and a missing nickname both give an empty string.
    return nick ? nick : L"";
}

PropBag& PropBagList::add() {
    records.push_back(make<PropBag>());
    // The new bag is appended, and its reference is returned so the caller can fill it in place.
    return *records.back();
}

comptr<IPropBagList> ChannelInfo::currentManagerList() {
    return managers ? comptr<IPropBagList>(managers.get()) : comptr<IPropBagList>();
}

void ChannelInfo::deliverManagerListChanged(int kind, IPropBagList* list, IUnk* other) {
    // Counted before the emit: with three receivers, the list and `other` each get three extra
    // references. A null pointer gets none.
    const size_t receivers = m_managerListChanged.connectionCount();
    addReferences(list, receivers);
    addReferences(other, receivers);
    m_managerListChanged(kind, list, other);
}

void ChannelUserList::deliverUsersPropertyChanged(IPropBagList* list) {
    addReferences(list, m_usersPropertyChanged.connectionCount());
    m_usersPropertyChanged(list);
}

void ChannelVoiceInfo::deliverSpeaking(const QList<uint64_t>& uids) {
    // Stored before the emit, so a receiver that reads `speaking` sees the new list.
    speaking = uids;
    m_speakingChanged(uids);
}

UserServices installUserServices() {
    UserServices s;
    s.official = make<CheckOfficialUser>();
    s.myInfo = make<PropBag>();
    s.userInfoQuery = make<UserInfoQuery>();
    s.audio = make<ChannelAudioLogic>();
    s.channelWindow = make<ChannelWindow>();
    const std::string channelService = "com.lumo.channelservice";
    const std::string commonService = "com.lumo.commonservice";
    setServiceInterface<ILumoCheckOfficialUser>(commonService, s.official);
    setServiceInterface<IPropBagWrapper>(commonService, s.myInfo);
    setServiceInterface<ILumoImQueryUserInfo>(commonService, s.userInfoQuery);
    setServiceInterface<IChannelAudioLogic>(channelService, s.audio);
    setServiceInterface<ILumoChannelWindow>(channelService, s.channelWindow);
    return s;
}

}  // namespace client::testing
