/*
 * Component lookup for a process with or without a client. comMgr answers through whatever manager
 * a test installed, or through a manager on which every lookup misses. coCreateComInstance makes
 * components only from the factories that tests registered by id, kept in a map behind a mutex.
 * resetComponents empties that map.
 */
#include "kzbase/commgr.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>

#include "kzbase/testing.h"
#include "state.h"

namespace {

// The manager of a process without a client: every lookup misses.
class EmptyComMgr final : public IKZComMgr {
public:
    // Each lookup clears the caller's out parameter, so no earlier service is left in it.
    void getServiceByName(const std::string&, comptr<IUnk>& out) override { out.reset(); }
    int queryService(const char*, int, IUnk** out) override {
        if (out)
            *out = nullptr;
        // Not found is reported as -1, since 0 means found.
        return -1;
    }
    void getService(const char*, comptr<IUnk>& out) override { out.reset(); }
};

std::atomic<IKZComMgr*> g_installed{nullptr};

struct Factories {
    std::mutex mutex;
    std::map<std::string, std::function<IUnk*()>> byId;
};

Factories& factories() {
    static Factories* f = new Factories;  // outlives statics that create components at exit
    return *f;
}

}  // namespace

IKZComMgr* comMgr() {
    static EmptyComMgr empty;
    IKZComMgr* installed = g_installed.load();
    return installed ? installed : &empty;
}

// Partly emulated: no aggregation; the only components are those that tests set.
bool coCreateComInstance(const char* componentId, IUnk* outer, IUnk** out) {
    // With a null out pointer it fails without writing. Otherwise *out is cleared first, so every
    // failure below leaves null in it.
    if (!out)
        return false;
    *out = nullptr;
    if (!componentId || outer)
        return false;
    // The factory is copied while the lock is held and called after the lock is released, so a
    // factory that itself creates components does not block on the non-recursive mutex.
    std::function<IUnk*()> factory;
    {
        Factories& f = factories();
        std::lock_guard<std::mutex> lock(f.mutex);
        auto it = f.byId.find(componentId);
        if (it == f.byId.end())
            return false;
        factory = it->second;
    }
    *out = factory();
    // A factory that returns null counts as a failure.
    return *out != nullptr;
}

namespace kzbase::detail {

void resetComponents() {
    std::map<std::string, std::function<IUnk*()>> gone;  // released outside the lock
    Factories& f = factories();
    std::lock_guard<std::mutex> lock(f.mutex);
    gone.swap(f.byId);
}

}  // namespace kzbase::detail

namespace kzbase::testing {

void installComMgr(IKZComMgr* manager) {
    g_installed.store(manager);
}

void setComponentFactory(const std::string& componentId, std::function<IUnk*()> factory) {
    Factories& f = factories();
    std::lock_guard<std::mutex> lock(f.mutex);
    // A non-empty function replaces any earlier factory for the id; an empty one removes the id.
    if (factory)
        f.byId[componentId] = std::move(factory);
    else
        f.byId.erase(componentId);
}

}  // namespace kzbase::testing
