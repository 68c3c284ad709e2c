// The edge between this library and its callers: exports, slots that the client or a
// page calls, and callbacks from the platform. Nothing thrown below (a host lookup that
// finds no service, a packet that does not parse) may cross it: the call is logged and
// answers its default instead.
//
//     bool initCef() {
//         return lumo::guarded("initCef", false, [] { return app->init(false); });
//     }
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace lumo {

// Logs an exception that stopped at the edge in `where`.
void logStoppedException(const char* where, const char* what) noexcept;

// Runs `body` and answers what it returns, or `fallback` when it throws.
template <typename R, typename F>
R guarded(const char* where, R fallback, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (const std::exception& e) {
        logStoppedException(where, e.what());
    } catch (...) {
        logStoppedException(where, "unknown exception");
    }
    return fallback;
}

// The same for a body that answers nothing.
template <typename F>
void guarded(const char* where, F&& body) noexcept {
    static_assert(std::is_void_v<std::invoke_result_t<F>>, "give a fallback for a value");
    try {
        std::forward<F>(body)();
    } catch (const std::exception& e) {
        logStoppedException(where, e.what());
    } catch (...) {
        logStoppedException(where, "unknown exception");
    }
}

}  // namespace lumo
