// What the library sets up when it loads and takes back when it unloads (widget classes
// by name, resource bundles).
//
// A registration is an object at namespace scope, so the library's static
// initialisation sets it up and its static destruction takes it back. A platform may
// keep a library mapped after it was let go, running neither its static destructors at
// that unload nor its initialisers at the next load; the loader entry point (DllMain)
// therefore takes every registration back when the library is detached and sets them up
// again when it is attached. Load and unload run on one thread, under the loader lock.
#pragma once

namespace lumo {

class ModuleRegistration {
public:
    ModuleRegistration(void (*setUp)(), void (*takeBack)());
    ~ModuleRegistration();
    ModuleRegistration(const ModuleRegistration&) = delete;
    ModuleRegistration& operator=(const ModuleRegistration&) = delete;

    // Sets up every registration that is not set up now, in the order they were made.
    static void setUpAll();
    // Takes back every registration that is set up, in the reverse order.
    static void takeBackAll();

private:
    void setUp();
    void takeBack();

    void (*m_setUp)();
    void (*m_takeBack)();
    bool m_active = false;
};

}  // namespace lumo
