// The holder of one friend module: one object per module class, at namespace scope in the
// module's source file, naming the list it belongs to:
//
//     lib::ModuleInstantiation<service::ServicesMgr, mf::ModuleCommander> g_holder(
//         &mf::serviceModules);
//
// The holder joins its list when the library loads and leaves it when the library
// unloads; the holders of one list are defined in one source file, in list order, since
// the order of static initialisers across files is not fixed. Code reaches the module
// through lib::ModuleInstantiation<M, mf::ModuleCommander>::module(), which throws while
// the module does not exist.
//
// GUI thread only.
#pragma once

#include <memory>
#include <optional>

#include "roomweb/core/moduleregistration.h"
#include "roomweb/friend/module/modulecommander.h"

namespace mf {

// What a module's holder does beyond the generic steps; a module whose start or stop
// does more specialises it beside its class.
template <typename M>
struct ModuleSteps {
    static void started(M&) {}
    static void stopping(M&) {}
};

namespace detail {
// Logs that a module was asked for while it does not exist and throws std::runtime_error
// "Referenced Module Is Invalid!".
[[noreturn]] void invalidModule();
}  // namespace detail

}  // namespace mf

namespace lib {

template <typename M, typename Commander>
class ModuleInstantiation;

template <typename M>
class ModuleInstantiation<M, mf::ModuleCommander> final : public mf::ModuleHolder {
public:
    using List = mf::ModuleCommander& (*)();

    explicit ModuleInstantiation(List list) : m_list(list) {
        s_holder = this;
        m_registration.emplace(&join, &leave);
    }
    ~ModuleInstantiation() {
        m_registration.reset();
        destroy();
        s_holder = nullptr;
    }
    ModuleInstantiation(const ModuleInstantiation&) = delete;
    ModuleInstantiation& operator=(const ModuleInstantiation&) = delete;

    // An instance that exists is kept, so that a second load makes no second one.
    void create() override {
        if (!m_instance)
            m_instance = std::make_unique<M>();
    }
    void start() override {
        if (m_instance && !m_started) {
            m_started = true;
            mf::ModuleSteps<M>::started(*m_instance);
        }
    }
    void stop() override {
        if (m_instance && m_started) {
            m_started = false;
            mf::ModuleSteps<M>::stopping(*m_instance);
        }
    }
    void suspend() override {}
    void destroy() override {
        m_started = false;
        m_instance.reset();
    }

    // The module; throws while it does not exist.
    static M& module() {
        if (!s_holder || !s_holder->m_instance)
            mf::detail::invalidModule();
        return *s_holder->m_instance;
    }

private:
    static void join() {
        s_holder->m_commander = &s_holder->m_list();
        s_holder->m_commander->add(s_holder);
    }
    static void leave() {
        if (s_holder->m_commander)
            s_holder->m_commander->remove(s_holder);
        s_holder->m_commander = nullptr;
    }

    inline static ModuleInstantiation* s_holder = nullptr;

    List m_list;
    mf::ModuleCommander* m_commander = nullptr;
    std::unique_ptr<M> m_instance;
    bool m_started = false;
    // Last, so that the holder is whole when it joins its list.
    std::optional<lumo::ModuleRegistration> m_registration;
};

}  // namespace lib
