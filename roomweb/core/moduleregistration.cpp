/*
 * Keeps one process-wide list of registrations in the order they were made. A registration joins
 * the list and runs its set-up in the constructor, and runs its take-back and leaves the list in
 * the destructor. The loader entry point calls setUpAll and takeBackAll around attach and detach.
 * The m_active flag makes set-up and take-back each run at most once per cycle, so repeated calls
 * have no further effect.
 */
#include "roomweb/core/moduleregistration.h"

#include <algorithm>
#include <vector>

namespace lumo {

namespace {

// Never destroyed: registrations leave it from their own static destructors.
std::vector<ModuleRegistration*>& registrations() {
    // The vector is allocated and never freed, so it still exists when the registrations' own
    // destructors run at unload.
    static auto* all = new std::vector<ModuleRegistration*>;
    return *all;
}

}  // namespace

ModuleRegistration::ModuleRegistration(void (*setUp)(), void (*takeBack)())
    : m_setUp(setUp), m_takeBack(takeBack) {
    registrations().push_back(this);
    this->setUp();
}

ModuleRegistration::~ModuleRegistration() {
    takeBack();
    std::vector<ModuleRegistration*>& all = registrations();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void ModuleRegistration::setUpAll() {
    for (ModuleRegistration* r : registrations())
        r->setUp();
}

void ModuleRegistration::takeBackAll() {
    std::vector<ModuleRegistration*>& all = registrations();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        (*it)->takeBack();
}

void ModuleRegistration::setUp() {
    if (m_active)
        return;
    m_active = true;
    if (m_setUp)
        m_setUp();
}

void ModuleRegistration::takeBack() {
    if (!m_active)
        return;
    m_active = false;
    if (m_takeBack)
        m_takeBack();
}

}  // namespace lumo
