// The stand-in client's controls: its services and their interfaces, property bags,
// named events and late-bound calls. Only tests and stand-in programs include this.
//
// The web-component library (liblumoquarn2) holds a table of services by name, each
// answering interfaces by id text, plus the interfaces of the component root itself.
// Both the component root (export "getComRoot") and kzbase's comMgr() answer from it.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "client/channelservice.h"
#include "client/commonservice.h"
#include "client/propbag.h"
#include "kzbase/commgr.h"

namespace client::testing {

// The stand-in's objects: counted, deleted on their last Release, answering IUnk and
// their own interface (and what queryMore adds).
template <typename Interface>
class Object : public Interface {
public:
    unsigned long AddRef() override { return ++m_refs; }
    unsigned long Release() override {
        unsigned long left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    bool QueryInterface(const char* const& id, void** out) override {
        if (!out || !id)
            return false;
        if (std::strcmp(id, kz_interface_id<Interface>::text()) == 0 ||
            std::strcmp(id, kz_interface_id<IUnk>::text()) == 0) {
            AddRef();
            *out = static_cast<Interface*>(this);
            return true;
        }
        if (IUnk* more = queryMore(id)) {
            *out = more;
            return true;
        }
        return false;
    }
    unsigned long refCount() const { return m_refs; }

protected:
    Object() = default;
    virtual ~Object() = default;
    // Another interface that this object hands out, with a reference added; or null.
    virtual IUnk* queryMore(const char*) { return nullptr; }

private:
    std::atomic<unsigned long> m_refs{0};
};

template <typename T, typename... A>
comptr<T> make(A&&... args) {
    return comptr<T>(new T(std::forward<A>(args)...));
}

// A read-only bag with typed values set by field name. A getter of another type than
// the value's answers the number it holds (0 for text); getString of a number is null.
class PropBag final : public Object<IPropBagWrapper> {
public:
    PropBag& setBool(const wchar_t* name, bool value);
    PropBag& setByte(const wchar_t* name, uint8_t value);
    PropBag& setUInt32(const wchar_t* name, uint32_t value);
    PropBag& setUInt64(const wchar_t* name, uint64_t value);
    PropBag& setString(const wchar_t* name, const std::wstring& value);
    PropBag& setRaw(const wchar_t* name, const std::string& bytes);
    PropBag& remove(const wchar_t* name);

    int has(const NAME_ID& id) override;
    const wchar_t* getString(const NAME_ID& id) override;
    uint64_t getUInt64(const NAME_ID& id) override;
    uint32_t getUInt32(const NAME_ID& id) override;
    uint8_t getByte(const NAME_ID& id) override;
    int getBool(const NAME_ID& id) override;
    const uint8_t* getRaw(const NAME_ID& id, uint32_t& length) override;

private:
    struct Value {
        bool isText = false;
        uint64_t number = 0;
        std::wstring text;
        std::string raw;
    };
    PropBag& put(const wchar_t* name, Value value);
    const Value* find(NAME_ID id) const;
    std::map<std::wstring, Value> m_values;
};

// A settings bag being filled; keeps what was written, in order.
class SettingsBag final : public Object<IPropBagWriter> {
public:
    void setText(const wchar_t* key, const wchar_t* value) override;
    std::vector<std::pair<std::wstring, std::wstring>> entries;
};

class PropBagSet final : public Object<IPropBagSetWrapper> {
public:
    void newBag(comptr<IPropBagWriter>& out) override;
    // Every bag handed out, in order.
    std::vector<comptr<SettingsBag>> bags;
};

class Authentication final : public Object<ILumoAuthentication> {
public:
    uint64_t myUid() override { return uid; }
    uint64_t uid = 0;
};

class Config final : public Object<ILumoConfig> {
public:
    std::wstring getText(const wchar_t* key) override;
    std::map<std::wstring, std::wstring> texts;
};

class ComponentMiscInfo final : public Object<IKZComponentMiscInfo> {
public:
    std::wstring componentPath() override { return path; }
    std::wstring componentDir() override { return dir; }
    std::wstring path;
    std::wstring dir;
};

class ChannelUserList final : public Object<ILumoChannelUserList> {
public:
    comptr<IPropBagWrapper> getUserInfo(uint64_t uid) override;
    int getUserRole(uint64_t uid, uint32_t channelId) override;

    // The user's bag, made on first use.
    PropBag& addUser(uint64_t uid);
    void removeUser(uint64_t uid) { users.erase(uid); }
    void setRole(uint64_t uid, uint32_t channelId, int role) { roles[{uid, channelId}] = role; }

    std::map<uint64_t, comptr<PropBag>> users;
    std::map<std::pair<uint64_t, uint32_t>, int> roles;
};

// The channel the own user is in; hands out the channel's user list by query.
class ChannelInfo final : public Object<ILumoChannelInfomation> {
public:
    ChannelInfo();
    comptr<IPropBagWrapper> getSubChannelInfo(uint32_t subSid) override;
    uint32_t getAsid() override { return asid; }
    uint32_t getSid() override { return sid; }
    uint32_t getSubSid() override { return subSid; }

    // The sub-channel's bag, made on first use.
    PropBag& addSubChannel(uint32_t subSid);

    uint32_t sid = 0;
    uint32_t subSid = 0;
    uint32_t asid = 0;
    std::map<uint32_t, comptr<PropBag>> subChannels;
    comptr<ChannelUserList> userList;  // null: the query for the user list fails

protected:
    IUnk* queryMore(const char* id) override;
};

class TemplateInfo final : public Object<ILumoTemplateInfo> {
public:
    void getTemplateName(uint32_t templateId, std::wstring& name) override;
    std::map<uint32_t, std::wstring> names;
};

// Named events and the late-bound call.
class DebusHelper final : public Object<ILumoDebusHelper> {
public:
    struct Subscription {
        std::string service;
        std::string event;
        QPointer<QObject> receiver;
        std::string slot;
    };
    struct Call {
        std::string service;
        std::string iface;
        std::string method;
        QVariantList args;
    };

    bool subscribe(const char* service, const char* event, QObject* receiver,
                   const char* slot) override;
    QVariant invoke(const char* service, const char* iface, const char* method,
                    QVariantList args) override;

    // Invokes the subscribed slots of living receivers on the GUI thread (at once when
    // called there, else queued); returns how many slots were called at once.
    int fire(const char* service, const char* event, const QVariantList& args);
    // The answer of invoke(service, iface, method, ...).
    void setAnswer(const std::string& service, const std::string& iface, const std::string& method,
                   const QVariant& answer);

    std::vector<Subscription> subscriptions;
    std::vector<Call> calls;
    std::map<std::string, QVariant> answers;
};

// Puts `object` on `service` under the interface id text (a reference is kept); a null
// object removes the interface. A service exists while it has an interface.
void setServiceInterface(const std::string& service, const std::string& idText, IUnk* object);
template <typename T, typename O>
void setServiceInterface(const std::string& service, const comptr<O>& object) {
    setServiceInterface(service, kz_interface_id<T>::text(), static_cast<T*>(object.get()));
}
void removeService(const std::string& service);
// Interfaces that the component root answers itself.
void setRootInterface(const std::string& idText, IUnk* object);
// Drops every service and root interface.
void resetClient();
// The references held on the component root by others than the client.
unsigned long rootReferences();

// A client with every stand-in object on its usual service: the channel service with
// the channel information, its user list and the template names; the common service
// with authentication, configuration, the bus helper; the settings-bag component; the
// component information on the root. Replaces whatever was installed.
struct Client {
    comptr<ChannelInfo> channel;
    comptr<ChannelUserList> users;
    comptr<TemplateInfo> templates;
    comptr<Authentication> auth;
    comptr<Config> config;
    comptr<DebusHelper> debus;
    comptr<PropBagSet> propBagSet;
    comptr<ComponentMiscInfo> component;
};
Client installClient();

}  // namespace client::testing

// The component root, borrowed: the client keeps it for the life of the process.
extern "C" IKZComRoot* getComRoot();
