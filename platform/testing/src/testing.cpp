/*
 * Keeps a process-wide list of reset functions, appended as registrations are made and removed as
 * they are destroyed; resetAll() runs a reversed snapshot of it.
 */
#include "platform/testing.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::testing {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<void (*)()> resets;  // in loading order
};

// Never destroyed: stand-ins unregister from their own static destructors at exit.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

}  // namespace

void resetAll() {
    std::vector<void (*)()> resets;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> lock(r.mutex);
        // The copy is taken under the lock and run after the lock is released, so a reset that
        // registers or unregisters does not block on the mutex.
        resets.assign(r.resets.rbegin(), r.resets.rend());
    }
    for (void (*reset)() : resets)
        reset();
}

ResetRegistration::ResetRegistration(void (*reset)()) : m_reset(reset) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.resets.push_back(m_reset);
}

ResetRegistration::~ResetRegistration() {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Only the first matching entry goes, so a function registered twice stays listed until its
    // second registration is destroyed.
    auto it = std::find(r.resets.begin(), r.resets.end(), m_reset);
    if (it != r.resets.end())
        r.resets.erase(it);
}

}  // namespace platform::testing
