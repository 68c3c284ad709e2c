// The stand-in client's service table, its component root and component manager.
#include <map>
#include <mutex>
#include <string>

#include "client/testing.h"
#include "kzbase/testing.h"

namespace client::testing {

namespace {

using Interfaces = std::map<std::string, comptr<IUnk>>;

// A service: an object answering the interfaces put on it by id text.
class Service final : public Object<IUnk> {
public:
    Interfaces interfaces;

protected:
    IUnk* queryMore(const char* id) override {
        auto it = interfaces.find(id);
        if (it == interfaces.end())
            return nullptr;
        it->second->AddRef();
        return it->second.get();
    }
};

struct State {
    std::recursive_mutex mutex;
    std::map<std::string, comptr<Service>> services;
    Interfaces rootInterfaces;
};

// Never destroyed: the root and manager answer until the process is gone.
State& state() {
    static State* s = new State;
    return *s;
}

comptr<IUnk> findService(const char* name) {
    if (!name)
        return {};
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.services.find(name);
    return it == s.services.end() ? comptr<IUnk>() : comptr<IUnk>(it->second.get());
}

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
    unsigned long Release() override { return --m_refs; }
    bool QueryInterface(const char* const& id, void** out) override {
        if (!out || !id)
            return false;
        if (std::strcmp(id, kz_interface_id<IUnk>::text()) == 0) {
            AddRef();
            *out = static_cast<IUnk*>(this);
            return true;
        }
        State& s = state();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        auto it = s.rootInterfaces.find(id);
        if (it == s.rootInterfaces.end())
            return false;
        it->second->AddRef();
        *out = it->second.get();
        return true;
    }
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
    void getServiceByName(const std::string& name, comptr<IUnk>& out) override {
        out = findService(name.c_str());
    }
    int queryService(const char* name, int, IUnk** out) override {
        return queryServiceInto(name, out);
    }
    void getService(const char* name, comptr<IUnk>& out) override { out = findService(name); }
};

ComRoot& root() {
    static ComRoot* r = new ComRoot;
    return *r;
}

// The client's manager serves the process as soon as the client library is loaded.
const bool g_managerInstalled = [] {
    static ComMgr manager;
    kzbase::testing::installComMgr(&manager);
    return true;
}();

}  // namespace

void setServiceInterface(const std::string& service, const std::string& idText, IUnk* object) {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (object) {
        comptr<Service>& entry = s.services[service];
        if (!entry)
            entry = make<Service>();
        entry->interfaces[idText] = object;
        return;
    }
    auto it = s.services.find(service);
    if (it == s.services.end())
        return;
    it->second->interfaces.erase(idText);
    if (it->second->interfaces.empty())
        s.services.erase(it);
}

void removeService(const std::string& service) {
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
    if (object)
        s.rootInterfaces[idText] = object;
    else
        s.rootInterfaces.erase(idText);
}

void resetClient() {
    State& s = state();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    s.services.clear();
    s.rootInterfaces.clear();
}

unsigned long rootReferences() {
    return root().references();
}

Client installClient() {
    resetClient();
    Client c;
    c.channel = make<ChannelInfo>();
    c.users = c.channel->userList;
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
    setServiceInterface<ILumoTemplateInfo>(channelService, c.templates);
    setServiceInterface<ILumoAuthentication>(commonService, c.auth);
    setServiceInterface<ILumoConfig>(commonService, c.config);
    setServiceInterface<ILumoDebusHelper>(commonService, c.debus);
    setServiceInterface<IPropBagSetWrapper>("com.lumo.propbagset", c.propBagSet);
    setRootInterface(kz_interface_id<IKZComponentMiscInfo>::text(), c.component.get());
    return c;
}

}  // namespace client::testing

extern "C" IKZComRoot* getComRoot() {
    return &client::testing::root();
}
