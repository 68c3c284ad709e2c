// The stand-in client's bags and the channel, user and configuration objects.
#include "client/testing.h"

namespace client::testing {

PropBag& PropBag::setBool(const wchar_t* name, bool value) {
    // Bool, byte and uint32 values are all stored as one uint64 number, so any numeric getter
    // reads any of them: setBool(true) then getUInt32 gives 1.
    return setUInt64(name, value ? 1 : 0);
}

PropBag& PropBag::setByte(const wchar_t* name, uint8_t value) {
    return setUInt64(name, value);
}

PropBag& PropBag::setUInt32(const wchar_t* name, uint32_t value) {
    return setUInt64(name, value);
}

PropBag& PropBag::setUInt64(const wchar_t* name, uint64_t value) {
    // The four Value fields are a text flag, a number, a text and raw bytes. put replaces any
    // earlier value under the same name.
    return put(name, {false, value, {}, {}});
}

PropBag& PropBag::setString(const wchar_t* name, const std::wstring& value) {
    return put(name, {true, 0, value, {}});
}

PropBag& PropBag::setRaw(const wchar_t* name, const std::string& bytes) {
    // Raw entries carry the text flag with empty text. getString on them therefore returns an
    // empty string rather than null, and getUInt64 returns 0.
    return put(name, {true, 0, {}, bytes});
}

PropBag& PropBag::put(const wchar_t* name, Value value) {
    m_values[name] = std::move(value);
    return *this;
}

PropBag& PropBag::remove(const wchar_t* name) {
    m_values.erase(name);
    return *this;
}

// Fields are kept by name, so that filling a bag registers no name ids of its own.
const PropBag::Value* PropBag::find(NAME_ID id) const {
    // query_name turns the id back into a name. An id with no name counts as absent.
    const wchar_t* name = query_name(id);
    if (!name)
        return nullptr;
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : &it->second;
}

int PropBag::isChanged(const NAME_ID& id) {
    const wchar_t* name = query_name(id);
    // Only markChanged sets this. The set* calls and remove leave the changed names as they were.
    return name && m_changed.count(name) ? 1 : 0;
}

PropBag& PropBag::markChanged(const wchar_t* name) {
    m_changed.insert(name);
    return *this;
}

int PropBag::has(const NAME_ID& id) {
    return find(id) ? 1 : 0;
}

const wchar_t* PropBag::getString(const NAME_ID& id) {
    const Value* v = find(id);
    return v && v->isText ? v->text.c_str() : nullptr;
}

uint64_t PropBag::getUInt64(const NAME_ID& id) {
    const Value* v = find(id);
    return v ? v->number : 0;
}

uint32_t PropBag::getUInt32(const NAME_ID& id) {
    // The value is truncated, so a stored 0x100000005 reads as 5.
    return static_cast<uint32_t>(getUInt64(id));
}

uint8_t PropBag::getByte(const NAME_ID& id) {
    return static_cast<uint8_t>(getUInt64(id));
}

int PropBag::getBool(const NAME_ID& id) {
    return getUInt64(id) != 0 ? 1 : 0;
}

const uint8_t* PropBag::getRaw(const NAME_ID& id, uint32_t& length) {
    const Value* v = find(id);
    // Empty raw bytes are reported the same way as a missing entry: null with length 0.
    if (!v || v->raw.empty()) {
        length = 0;
        return nullptr;
    }
    length = static_cast<uint32_t>(v->raw.size());
    return reinterpret_cast<const uint8_t*>(v->raw.data());
}

void SettingsBag::setText(const wchar_t* key, const wchar_t* value) {
    // Every pair is appended in order, and duplicate keys are kept. Null parts become empty
    // strings.
    entries.emplace_back(key ? key : L"", value ? value : L"");
}

void PropBagSet::newBag(comptr<IPropBagWriter>& out) {
    comptr<SettingsBag> bag = make<SettingsBag>();
    // The bags list keeps each new bag alive and inspectable after the caller's out pointer is
    // released.
    bags.push_back(bag);
    out = bag.get();
}

std::wstring Config::getText(const wchar_t* key) {
    auto it = texts.find(key ? key : L"");
    return it == texts.end() ? std::wstring() : it->second;
}

comptr<IPropBagWrapper> ChannelUserList::getUserInfo(uint64_t uid) {
    // Bags added with addUser are checked first, then the quick index into m_quickUsers. A uid
    // found in neither gives an empty comptr.
    auto it = users.find(uid);
    if (it != users.end())
        return comptr<IPropBagWrapper>(it->second.get());
    auto quick = m_quickIndex.find(uid);
    return quick == m_quickIndex.end() ? comptr<IPropBagWrapper>() : m_quickUsers[quick->second];
}

int ChannelUserList::getUserRole(uint64_t uid, uint32_t channelId) {
    // A uid and channel pair with no stored role reads as 0.
    auto it = roles.find({uid, channelId});
    return it == roles.end() ? 0 : it->second;
}

uint32_t ChannelUserList::relatedChannel(uint32_t subSid, uint32_t, uint32_t) {
    // Only subSid is recorded. The other two arguments are ignored, and every query gets the same
    // answer.
    relatedChannelQueries.record(subSid);
    return relatedChannelAnswer;
}

PropBag& ChannelUserList::addUser(uint64_t uid) {
    // Adding an existing uid reuses its bag and only rewrites dwUid. The reference allows chained
    // set calls.
    comptr<PropBag>& bag = users[uid];
    if (!bag)
        bag = make<PropBag>();
    bag->setUInt64(L"dwUid", uid);
    return *bag;
}

ChannelInfo::ChannelInfo() : userList(make<ChannelUserList>()) {}

comptr<IPropBagWrapper> ChannelInfo::getSubChannelInfo(uint32_t subSid) {
    // The read is recorded even when no such sub-channel exists.
    subChannelReads.record(subSid);
    auto it = subChannels.find(subSid);
    return it == subChannels.end() ? comptr<IPropBagWrapper>()
                                   : comptr<IPropBagWrapper>(it->second.get());
}

PropBag& ChannelInfo::addSubChannel(uint32_t id) {
    // Adding an existing id reuses its bag and only rewrites dwSid.
    comptr<PropBag>& bag = subChannels[id];
    if (!bag)
        bag = make<PropBag>();
    bag->setUInt32(L"dwSid", id);
    return *bag;
}

IUnk* ChannelInfo::queryMore(const char* id) {
    // Three interfaces are served, each only while its member is set, and each with an AddRef for
    // the caller. Any other id gives null.
    if (userList && std::strcmp(id, kz_interface_id<ILumoChannelUserList>::text()) == 0) {
        userList->AddRef();
        return static_cast<ILumoChannelUserList*>(userList.get());
    }
    if (maiXu && std::strcmp(id, kz_interface_id<ILumoChannelMaiXuList>::text()) == 0) {
        maiXu->AddRef();
        return maiXu.get();
    }
    if (ruler && std::strcmp(id, kz_interface_id<ILumoChannelRulerChecker>::text()) == 0) {
        ruler->AddRef();
        return ruler.get();
    }
    return nullptr;
}

void TemplateInfo::getTemplateName(uint32_t templateId, std::wstring& name) {
    auto it = names.find(templateId);
    // An unknown id clears name instead of leaving its old contents.
    name = it == names.end() ? std::wstring() : it->second;
}

}  // namespace client::testing
