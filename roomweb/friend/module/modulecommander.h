// The friend module keeps its long-lived parts as modules in three ordered lists: service
// modules, logic modules and UI modules. Each module has a holder
// (lib::ModuleInstantiation, moduleinstantiation.h) that joins its list when the library
// loads and leaves it when the library unloads; the lists load, stop and unload their
// holders in list order, and mf::ModulesManager drives the three lists in a fixed order.
//
// GUI thread only, apart from the first use of each list, which may come from any
// static initialiser. Nothing is locked.
#pragma once

#include <vector>

namespace mf {

// One module's holder as its list drives it, the five steps in this order.
class ModuleHolder {
public:
    // Makes the module unless it exists; may throw what the module's constructor throws.
    virtual void create() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void suspend() = 0;
    // Deletes the module when there is one.
    virtual void destroy() = 0;

protected:
    ~ModuleHolder() = default;
};

// One list of holders, in the order they joined it.
class ModuleCommander {
public:
    ModuleCommander();
    ModuleCommander(const ModuleCommander&) = delete;
    ModuleCommander& operator=(const ModuleCommander&) = delete;

    // Creates every module, then starts every module, then counts as loaded. A module
    // whose constructor throws ends the load there: the modules made before it exist,
    // none is started, and the list does not count as loaded.
    void load();
    // Suspends every module; modules stay as they are.
    void stop();
    // Stops every module, then destroys every module.
    void unLoad();
    bool isLoaded() const { return m_loaded; }

    // A holder joining or leaving the list (library load and unload).
    void add(ModuleHolder* holder);
    void remove(ModuleHolder* holder);
    const std::vector<ModuleHolder*>& holders() const { return m_holders; }

private:
    std::vector<ModuleHolder*> m_holders;
    bool m_loaded = false;
};

// The three lists, made on first use and kept until the process ends.
ModuleCommander& serviceModules();
ModuleCommander& logicModules();
ModuleCommander& uiModules();

// Loads, stops and unloads the three lists: services, logic, UI when loading, the
// reverse otherwise. Each step logs what it did; an exception of a module ends the step,
// is logged and goes no further.
class ModulesManager {
public:
    static void load();
    static void stop();
    static void unLoad();
};

}  // namespace mf
