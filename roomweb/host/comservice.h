// Access to the client's component model: interface queries by id text and service
// lookups by name. Every lookup runs on the GUI thread, is made afresh on each call and
// gives null or false, never an exception, when a service or an interface is missing;
// only com_service::getService throws.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "kzbase/commgr.h"
#include "kzbase/unk.h"

namespace lumo::service {
inline constexpr char kCommonService[] = "com.lumo.commonservice";
inline constexpr char kChannelService[] = "com.lumo.channelservice";
inline constexpr char kMainFrameService[] = "com.lumo.mainframeservice";
inline constexpr char kMainFrameLogicService[] = "com.lumo.mainframelogicservice";
inline constexpr char kImGroupService[] = "com.lumo.imgroupservice";
inline constexpr char kChannelComponentLevelService[] = "com.lumo.channelcomponentlevelservice";
inline constexpr char kCommonComponentLevelService[] = "com.lumo.commoncomponentlevelservice";
inline constexpr char kPluginService[] = "com.lumo.pluginservice";
inline constexpr char kDownloader[] = "com.lumo.downloader";
inline constexpr char kServiceConnection[] = "com.lumo.serviceconnection";
inline constexpr char kComStore[] = "com.lumo.comstore";
inline constexpr char kOpConnection[] = "com.lumo.opconnection";
inline constexpr char kUidPropBag[] = "com.lumo.uidpropbag";
inline constexpr char kPropBagSet[] = "com.lumo.propbagset";
inline constexpr char kCommonServiceConnection[] = "com.lumo.commonserviceconnection";
inline constexpr char kChannelServiceEx[] = "com.lumo.channelserviceex";
inline constexpr char kVipService[] = "com.lumo.vipservice";
inline constexpr char kGameSmiliesService[] = "com.lumo.gamesmiliesservice";
inline constexpr char kEntHallService[] = "com.lumo.enthallservice";
}  // namespace lumo::service

// The interface's id text. The pointer lives in a function-local static, so every query
// passes a reference to the same pointer.
template <typename T>
const char* const& interfaceUuid() {
    static const char* const id = kz_interface_id<T>::text();
    return id;
}

// Asks `object` for T. On success `out` releases what it held and takes the new
// reference; on failure `out` is left as it was.
template <typename T, typename U>
bool queryInterface(U* object, comptr<T>& out) {
    if (!object)
        return false;
    void* raw = nullptr;
    if (!object->QueryInterface(interfaceUuid<T>(), &raw) || !raw)
        return false;
    out.attach(static_cast<T*>(raw));
    return true;
}
template <typename T, typename U>
bool queryInterface(const comptr<U>& object, comptr<T>& out) {
    return queryInterface(object.get(), out);
}

// T of the service `name` of a manager (the component root or comMgr()), by slot 5.
template <typename T, typename Manager>
comptr<T> getServiceInterface(Manager* manager, const char* name) {
    comptr<T> out;
    if (!manager || !name)
        return out;
    comptr<IUnk> service;
    manager->getService(name, service);
    queryInterface(service.get(), out);
    return out;
}
template <typename T, typename Manager>
comptr<T> getServiceInterface(const comptr<Manager>& manager, const char* name) {
    return getServiceInterface<T>(manager.get(), name);
}

// T of the service `name` of the client's component manager.
template <typename T>
comptr<T> getComService(const char* name) {
    comptr<T> out;
    if (!name)
        return out;
    comptr<IUnk> service;
    comMgr()->getServiceByName(std::string(name), service);
    queryInterface(service.get(), out);
    return out;
}

// A new instance of the client component `componentId`, asked for T; `out` is set only
// when both steps succeed.
template <typename T>
bool coCreateInstance(const char* componentId, IUnk* outer, comptr<T>& out) {
    IUnk* raw = nullptr;
    if (!coCreateComInstance(componentId, outer, &raw) || !raw)
        return false;
    comptr<IUnk> instance;
    instance.attach(raw);
    comptr<T> result;
    if (!queryInterface(instance.get(), result))
        return false;
    out = std::move(result);
    return true;
}

namespace com_service {

// The friend module's service names, indexed by ServiceKind.
enum ServiceKind {
    CommonService = 0,
    ChannelService = 1,
    ChannelService2 = 2,  // the same service under a second kind
    MainFrameService = 3,
    MainFrameLogicService = 4,
    ImGroupService = 5,
    ChannelComponentLevelService = 6,
    CommonComponentLevelService = 7,
    PluginService = 8,
    Downloader = 9,
    ServiceConnection = 10,
    ComStore = 11,
    OpConnection = 12,
    ServiceKindCount = 13
};
inline constexpr const char* kServiceNames[ServiceKindCount] = {
    lumo::service::kCommonService,
    lumo::service::kChannelService,
    lumo::service::kChannelService,
    lumo::service::kMainFrameService,
    lumo::service::kMainFrameLogicService,
    lumo::service::kImGroupService,
    lumo::service::kChannelComponentLevelService,
    lumo::service::kCommonComponentLevelService,
    lumo::service::kPluginService,
    lumo::service::kDownloader,
    lumo::service::kServiceConnection,
    lumo::service::kComStore,
    lumo::service::kOpConnection,
};

template <int N>
struct throw_helper;
template <>
struct throw_helper<1> {
    // Logs "Invalid service or interface!" and throws std::runtime_error with that text.
    [[noreturn]] static void nullInterface();
};

// The component root with a reference for the caller; null when there is none.
comptr<IKZComRoot> getComRoot();

// Service `name` of a manager by slot 4 with `flags`, asked for T. True only when the
// service was found and answered T; `out` is left as it was otherwise.
template <typename T, typename Manager>
bool queryServiceFromManager(Manager* manager, const char* name, int flags, comptr<T>& out) {
    if (!manager || !name)
        return false;
    IUnk* raw = nullptr;
    int result = manager->queryService(name, flags, &raw);
    comptr<IUnk> service;
    service.attach(raw);
    return result == 0 && service && queryInterface(service.get(), out);
}

// T of service `name` on the component root; throws (after logging) when missing.
template <typename T>
comptr<T> getService(const char* name) {
    comptr<T> out;
    comptr<IKZComRoot> root = getComRoot();
    if (root)
        queryServiceFromManager(root.get(), name, 0, out);
    if (!out)
        throw_helper<1>::nullInterface();
    return out;
}

// T of the component root itself; throws (after logging) when missing.
template <typename T>
comptr<T> getService() {
    comptr<T> out;
    comptr<IKZComRoot> root = getComRoot();
    if (!root || !queryInterface(root.get(), out))
        throw_helper<1>::nullInterface();
    return out;
}

}  // namespace com_service
