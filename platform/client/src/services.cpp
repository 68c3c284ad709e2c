// The stand-in client's service table, its component root and component manager.
#include <cwchar>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "client/testing.h"
#include "kzbase/testing.h"
#include "platform/testing.h"

namespace client::testing {

namespace {

using Interfaces = std::map<std::string, comptr<IUnk>>;

// A service: an object answering the interfaces put on it by id text, and those that its
// makers make anew for each query.
class Service final : public Object<IUnk> {
public:
    // Keeps a process-wide table of named services plus a set of root interfaces. Each service is
    // a Service object that answers interfaces by id text. setServiceInterface, setServiceMaker
    // and setRootInterface fill the table; ComRoot, ComMgr and getComRoot are how callers look
    // things up in it. All access goes through one recursive mutex in a State that is never
    // destroyed. reset stops the service centre, clears the back ends and empties the table.
    // installClient starts from reset and registers fresh channel and common objects, and
    // ClientBuilder applies its collected settings to those objects. The manager is installed
    // during static initialisation, and reset is registered with the platform's reset list.
    Interfaces interfaces;
    // A maker is called on every query, so each query gets a newly made object.
    std::map<std::string, std::function<comptr<IUnk>()>> makers;

    // putOnService uses this to drop a service whose last interface or maker was removed, after
    // which findService reports the service as missing.
    bool empty() const { return interfaces.empty() && makers.empty(); }

protected:
    IUnk* queryMore(const char* id) override {
        comptr<IUnk> object;
        // Makers take precedence. When both maps hold the same id, the maker's object is returned
        // and the stored interface is never reached.
        auto made = makers.find(id);
        if (made != makers.end()) {
            object = made->second();
        } else {
            auto it = interfaces.find(id);
            if (it != interfaces.end())
                object = it->second;
        }
        // The object itself answers, so that an interface that is not its first base
        // comes back at its own address (only the address travels in the result).
        void* raw = nullptr;
        // Returns null when the id is unknown or when the object found does not answer that id
        // itself.
        if (!object || !object->QueryInterface(id, &raw))
            return nullptr;
        return static_cast<IUnk*>(raw);
    }
};

struct State {
    // A recursive mutex lets a thread that already holds the lock take it again instead of
    // deadlocking.
    std::recursive_mutex mutex;
    std::map<std::string, comptr<Service>> services;
    Interfaces rootInterfaces;
};

// Never destroyed: the root and manager answer until the process is gone.
State& state() {
    // A function-local pointer means the first caller gets a fully built State whatever the static
    // initialisation order, including calls made from other static initialisers.
    static State* s = new State;
    return *s;
}

comptr<IUnk> findService(const char* name) {
    if (!name)
        return {};
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.services.find(name);
    // The caller gets its own comptr reference to the service; the table keeps its own.
    return it == s.services.end() ? comptr<IUnk>() : comptr<IUnk>(it->second.get());
}

// Returns 0 with a detached reference that the caller must release. Returns -1 with *out null for
// a null or unknown name. A null `out` returns -1 without any lookup.
int queryServiceInto(const char* name, IUnk** out) {
    if (!out)
        return -1;
    *out = findService(name).detach();
    return *out ? 0 : -1;
}

class ComRoot final : public IKZComRoot {
public:
    // The root is never deleted; its count only shows who holds it.
    unsigned long AddRef() override { return ++m_refs; }
    // Release only decrements the count; root() never frees this object.
    unsigned long Release() override { return --m_refs; }
    bool QueryInterface(const char* const& id, void** out) override {
        if (!out || !id)
            return false;
        // The root answers the IUnk id itself. Every other id is passed to the object stored for
        // it in rootInterfaces, so an unknown id returns false with *out untouched.
        if (std::strcmp(id, kz_interface_id<IUnk>::text()) == 0) {
            AddRef();
            *out = static_cast<IUnk*>(this);
            return true;
        }
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto it = s.rootInterfaces.find(id);
        return it != s.rootInterfaces.end() && it->second->QueryInterface(id, out);
    }
    // The int argument is ignored.
    int queryService(const char* name, int, IUnk** out) override {
        return queryServiceInto(name, out);
    }
    void getService(const char* name, comptr<IUnk>& out) override { out = findService(name); }

    unsigned long references() const { return m_refs; }

private:
    std::atomic<unsigned long> m_refs{0};
};

class ComMgr final : public IKZComMgr {
public:
    // The root's and the manager's lookups all end in findService, so both see the same service
    // table.
    void getServiceByName(const std::string& name, comptr<IUnk>& out) override {
        out = findService(name.c_str());
    }
    int queryService(const char* name, int, IUnk** out) override {
        return queryServiceInto(name, out);
    }
    void getService(const char* name, comptr<IUnk>& out) override { out = findService(name); }
};

// The number that names a version folder ("D:/lumo/131330/" gives 131330); 0 when the
// folder's name is not a number.
uint32_t versionOfFolder(const std::wstring& folder) {
    // Trailing separators are skipped first. For "C:\\a\\42\\\\", end points at the '2', cut at
    // the backslash before '4', and the name "42" gives 42. A path made only of separators gives
    // npos and so 0, and "12ab" gives 0.
    const size_t end = folder.find_last_not_of(L"/\\");
    if (end == std::wstring::npos)
        return 0;
    const size_t cut = folder.find_last_of(L"/\\", end);
    const size_t begin = cut == std::wstring::npos ? 0 : cut + 1;
    const std::wstring name = folder.substr(begin, end + 1 - begin);
    if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos)
        return 0;
    return static_cast<uint32_t>(std::wcstoul(name.c_str(), nullptr, 10));
}

ComRoot& root() {
    // Same pattern as state(): built on first use and never freed, so the pointer handed out by
    // getComRoot stays valid.
    static ComRoot* r = new ComRoot;
    return *r;
}

// The client's manager serves the process as soon as the client library is loaded.
const bool g_managerInstalled = [] {
    static ComMgr manager;
    // Runs while this library's statics are initialised. The manager is a function-local static,
    // so it lasts as long as the process.
    kzbase::testing::installComMgr(&manager);
    return true;
}();

}  // namespace

namespace {

// Puts `value` into the map that `slot` picks on `service`'s entry (made when missing), or,
// for an empty value, takes the id text out of it and drops an entry left empty.
template <typename Value, typename Slot>
void putOnService(const std::string& service, const std::string& idText, Value value, Slot slot) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // An empty comptr or an empty std::function converts to false, so passing either means
    // removal.
    if (value) {
        // operator[] inserts a null entry for a new name, which is replaced by a new Service. The
        // first interface put on a name therefore creates the service.
        comptr<Service>& entry = s.services[service];
        if (!entry)
            entry = make<Service>();
        slot(*entry)[idText] = std::move(value);
        return;
    }
    auto it = s.services.find(service);
    if (it == s.services.end())
        return;
    slot(*it->second).erase(idText);
    // Removing an id from a service that never had it is harmless; the entry is dropped only once
    // both maps are empty.
    if (it->second->empty())
        s.services.erase(it);
}

}  // namespace

void setServiceInterface(const std::string& service, const std::string& idText, IUnk* object) {
    // One helper serves both maps; the lambda picks the interfaces map here and the makers map
    // below.
    putOnService(service, idText, comptr<IUnk>(object),
                 [](Service& entry) -> Interfaces& { return entry.interfaces; });
}

void setServiceMaker(const std::string& service, const std::string& idText,
                     std::function<comptr<IUnk>()> maker) {
    putOnService(
        service, idText, std::move(maker), [](Service & entry) -> auto& { return entry.makers; });
}

void removeService(const std::string& service) {
    // Declared before the lock guard so it is destroyed after the guard unlocks. The Service's
    // final release, and the release of everything it holds, runs without the mutex held.
    comptr<Service> gone;  // released outside the lock
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.services.find(service);
    if (it == s.services.end())
        return;
    gone = std::move(it->second);
    s.services.erase(it);
}

void setRootInterface(const std::string& idText, IUnk* object) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // A null object removes the id, as with services.
    if (object)
        s.rootInterfaces[idText] = object;
    else
        s.rootInterfaces.erase(idText);
}

void reset() {
    // The service centre, the operation connection and the back ends are all torn down before the
    // tables are emptied.
    stopServiceCentre();
    installOpConnection(nullptr);
    BackEnds::instance().clear();
    std::map<std::string, comptr<Service>> services;  // released outside the lock
    Interfaces rootInterfaces;
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Swapping leaves the shared tables empty under the lock. The old contents sit in locals
    // declared before the guard, so they are released after it unlocks.
    services.swap(s.services);
    rootInterfaces.swap(s.rootInterfaces);
}

unsigned long rootReferences() {
    return root().references();
}

Client installClient() {
    // Each install starts from reset. Objects from an earlier install disappear from lookups, but
    // a test's own comptrs keep them alive.
    reset();
    Client c;
    c.channel = make<ChannelInfo>();
    // The user list is the one the ChannelInfo already holds, so the channel and the user-list
    // service share one object. The ruler and voice are then linked to it in both directions.
    c.users = c.channel->userList;
    c.ruler = make<ChannelRulerChecker>();
    c.ruler->userList = c.users;
    // The channel gets a plain pointer; the Client's comptr keeps the ruler alive.
    c.channel->ruler = c.ruler.get();
    c.manager = make<ChannelManager>();
    c.messages = make<ChannelMessageList>();
    c.voice = make<ChannelVoiceInfo>();
    c.users->voice = c.voice.get();
    c.templates = make<TemplateInfo>();
    c.auth = make<Authentication>();
    c.config = make<Config>();
    c.debus = make<DebusHelper>();
    c.propBagSet = make<PropBagSet>();
    c.component = make<ComponentMiscInfo>();

    const std::string channelService = "com.lumo.channelservice";
    const std::string commonService = "com.lumo.commonservice";
    setServiceInterface<ILumoChannelInfomation>(channelService, c.channel);
    setServiceInterface<ILumoChannelUserList>(channelService, c.users);
    setServiceInterface<ILumoChannelRulerChecker>(channelService, c.ruler);
    setServiceInterface<ILumoChannelManager>(channelService, c.manager);
    setServiceInterface<ILumoChannelMessageList>(channelService, c.messages);
    setServiceInterface<ILumoChannelVoiceInfo>(channelService, c.voice);
    setServiceInterface<ILumoTemplateInfo>(channelService, c.templates);
    setServiceInterface<ILumoAuthentication>(commonService, c.auth);
    setServiceInterface<ILumoConfig>(commonService, c.config);
    setServiceInterface<ILumoDebusHelper>(commonService, c.debus);
    setServiceInterface<IPropBagSetWrapper>("com.lumo.propbagset", c.propBagSet);
    setRootInterface(kz_interface_id<IKZComponentMiscInfo>::text(), c.component.get());
    return c;
}

ClientBuilder& ClientBuilder::serviceCentre(bool listen) {
    m_serviceCentre = true;
    m_serviceCentreListens = listen;
    return *this;
}

ClientBuilder& ClientBuilder::channel(uint32_t sid, uint32_t asid) {
    m_sid = sid;
    m_asid = asid;
    return *this;
}

ClientBuilder& ClientBuilder::subChannel(uint32_t subSid, uint32_t templateId) {
    m_subChannels.emplace_back(subSid, templateId);
    return *this;
}

ClientBuilder& ClientBuilder::templateName(uint32_t templateId, const std::wstring& name) {
    m_templateNames[templateId] = name;
    return *this;
}

ClientBuilder& ClientBuilder::user(const User& user) {
    m_users.push_back(user);
    return *this;
}

ClientBuilder& ClientBuilder::users(const std::vector<User>& users) {
    m_users.insert(m_users.end(), users.begin(), users.end());
    return *this;
}

ClientBuilder& ClientBuilder::me(uint64_t uid) {
    m_me = uid;
    return *this;
}

ClientBuilder& ClientBuilder::component(const std::wstring& folder) {
    m_component = folder;
    return *this;
}

// Settings are applied after installClient, so each install() gets fresh objects carrying this
// builder's values. Calling it twice gives two separate clients, and the second replaces the first
// in the table.
Client ClientBuilder::install() const {
    Client c = installClient();
    c.auth->uid = m_me;
    c.channel->sid = m_sid;
    c.channel->asid = m_asid;
    // Each sub-channel becomes a bag on the channel, and subSid ends up as the last one listed.
    // For example, subChannel(5,0).subChannel(9,3) leaves subSid 9, and only bag 9 has
    // dwTemplateId.
    for (const auto& [subSid, templateId] : m_subChannels) {
        PropBag& bag = c.channel->addSubChannel(subSid);
        if (templateId != 0)
            bag.setUInt32(L"dwTemplateId", templateId);
        c.channel->subSid = subSid;
    }
    c.templates->names.insert(m_templateNames.begin(), m_templateNames.end());
    // Users are added after the sub-channels, so dwPid and the roles use that last subSid. When
    // subSid is 0, no dwPid is set and roles are given for sub-channel 0.
    for (const User& u : m_users) {
        PropBag& bag = c.users->addUser(u.uid);
        bag.setString(L"strNickname", u.nickname);
        // Zero points and role 0 are left unset rather than stored as zero.
        if (u.points != 0)
            bag.setUInt32(L"dwUinfoJifen", u.points);
        if (c.channel->subSid != 0)
            bag.setUInt32(L"dwPid", c.channel->subSid);
        if (u.role != 0) {
            bag.setUInt32(L"dwRole", static_cast<uint32_t>(u.role));
            c.users->setRole(u.uid, c.channel->subSid, u.role);
        }
    }
    c.component->path = m_component;
    c.component->dir = m_component;
    c.component->version = versionOfFolder(m_component);
    // The centre is hosted last, once every object is registered.
    if (m_serviceCentre)
        hostServiceCentre(m_serviceCentreListens);
    return c;
}

}  // namespace client::testing

namespace {
// Lets the platform's reset reach this table as well.
const platform::testing::ResetRegistration g_reset(&client::testing::reset);
}

// Hands out the single root without adding a reference.
extern "C" IKZComRoot* getComRoot() {
    return &client::testing::root();
}
