/*
 * Drives the friend module's three ordered lists of module holders. Each list creates all its
 * modules before it starts any, and stops all of them before it destroys any, so a module can
 * still reach the others of its list during its start or stop. ModulesManager runs the lists in
 * the order service, logic, UI on load and in the reverse order on stop and unload. Each
 * ModulesManager step has its own try block: an exception logs and skips the lists after the one
 * that threw. Each list object is created on first use and never freed.
 */
#include "roomweb/friend/module/modulecommander.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "roomweb/core/logrecord.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/friend/module/moduleinstantiation.h"

namespace mf {

ModuleCommander::ModuleCommander() {
    LUMO_LOG(kFriendTag, 1) << "entrance";
}

void ModuleCommander::load() {
    LUMO_LOG(kFriendTag, 1) << "entrance";
    // Every module exists before any starts, so that a module may look up another of its
    // list when it starts.
    for (ModuleHolder* holder : m_holders)
        holder->create();
    for (ModuleHolder* holder : m_holders)
        holder->start();
    // Set only after every start has returned, so a throw from any step leaves the list not
    // loaded.
    m_loaded = true;
}

void ModuleCommander::stop() {
    // With ModuleInstantiation holders this changes nothing, because their suspend is empty.
    for (ModuleHolder* holder : m_holders)
        holder->suspend();
}

void ModuleCommander::unLoad() {
    // Cleared first, so the list already reads as not loaded while its modules stop.
    m_loaded = false;
    // Every module is stopped before any goes, so that a module may still reach another
    // of its list when it stops.
    for (ModuleHolder* holder : m_holders)
        holder->stop();
    for (ModuleHolder* holder : m_holders)
        holder->destroy();
}

void ModuleCommander::add(ModuleHolder* holder) {
    // Null and duplicate holders are ignored, so a holder that joins twice is still driven only
    // once.
    if (holder && std::find(m_holders.begin(), m_holders.end(), holder) == m_holders.end())
        m_holders.push_back(holder);
}

void ModuleCommander::remove(ModuleHolder* holder) {
    // Removing a holder that is not in the list leaves the list as it was.
    m_holders.erase(std::remove(m_holders.begin(), m_holders.end(), holder), m_holders.end());
}

// Never destroyed: holders leave their list from their own static destructors.
ModuleCommander& serviceModules() {
    // Leaked on purpose, so the list still exists when a holder's static destructor leaves it at
    // library unload.
    static auto* list = new ModuleCommander;
    return *list;
}

ModuleCommander& logicModules() {
    static auto* list = new ModuleCommander;
    return *list;
}

ModuleCommander& uiModules() {
    static auto* list = new ModuleCommander;
    return *list;
}

void ModulesManager::load() {
    try {
        serviceModules().load();
        LUMO_LOG(kFriendTag, 1) << "service Modules Loaded!";
        // If the service list throws, the logic and UI lists are not loaded at all.
        logicModules().load();
        LUMO_LOG(kFriendTag, 1) << "Logic Modules Loaded!";
        uiModules().load();
        LUMO_LOG(kFriendTag, 1) << "UI Modules Loaded!";
    } catch (const std::exception& e) {
        LUMO_LOG(kFriendTag, 1) << u"！！！！！！！！load exception: " << e.what();
    }
}

void ModulesManager::stop() {
    try {
        uiModules().stop();
        LUMO_LOG(kFriendTag, 1) << "UI Modules stop!";
        logicModules().stop();
        LUMO_LOG(kFriendTag, 1) << "Logic Modules stop!";
        serviceModules().stop();
        LUMO_LOG(kFriendTag, 1) << "service Modules stop!";
    } catch (const std::exception& e) {
        LUMO_LOG(kFriendTag, 1) << "stop exception: " << e.what();
    }
}

void ModulesManager::unLoad() {
    try {
        // UI goes first, so UI modules can still reach logic and service modules while they stop
        // and are destroyed.
        uiModules().unLoad();
        LUMO_LOG(kFriendTag, 1) << "UI Modules UnLoad!";
        logicModules().unLoad();
        LUMO_LOG(kFriendTag, 1) << "Logic Modules UnLoad!";
        serviceModules().unLoad();
        LUMO_LOG(kFriendTag, 1) << "service Modules UnLoad!";
    } catch (const std::exception& e) {
        LUMO_LOG(kFriendTag, 1) << "unLoad exception: " << e.what();
    }
}

namespace detail {

void invalidModule() {
    LUMO_LOG(kFriendErrorTag, 1) << u"！！！！！！！！Referenced Module Is Invalid!";
    // During ModulesManager::load this exception is caught and logged by that step, which then
    // ends.
    throw std::runtime_error("Referenced Module Is Invalid!");
}

}  // namespace detail

}  // namespace mf
