// The client's observable value: a current value, an about-to-change signal whose
// receivers may veto, and a changed signal with the new value. Setting a value equal to
// the current one does nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "kzbase/sigslot.h"

namespace client::detail {

template <typename T>
bool hostValuesEqual(const T& a, const T& b) {
    return a == b;
}

// Doubles are equal when they agree in hundredths, taken as floor(v * 100) with a margin
// for the product's rounding: 0.29 * 100 is 28.999...96 and must count as 29, while 0.504
// still equals 0.5.
inline bool hostValuesEqual(const double& a, const double& b) {
    return std::floor(a * 100 + 1e-9) == std::floor(b * 100 + 1e-9);
}

}  // namespace client::detail

template <typename T>
class HostProperty {
public:
    explicit HostProperty(T initial = T()) : m_value(std::move(initial)) {}
    HostProperty(const HostProperty&) = delete;
    HostProperty& operator=(const HostProperty&) = delete;

    const T& get() const { return m_value; }

    // Nothing when equal; otherwise asks the about-to-change receivers, and a veto of any
    // of them keeps the current value (and nobody hears of a change).
    void set(const T& value) {
        if (client::detail::hostValuesEqual(m_value, value))
            return;
        bool veto = false;
        m_aboutToChange(value, veto);
        if (veto)
            return;
        m_value = value;
        m_changed(value);
    }

    // (new value, veto): a receiver sets veto to keep the current value.
    sigslot::signal<T, bool&>& aboutToChange() { return m_aboutToChange; }
    sigslot::signal<T>& changed() { return m_changed; }

private:
    T m_value;
    sigslot::signal<T, bool&> m_aboutToChange;
    sigslot::signal<T> m_changed;
};
