// Connections of the client's native signals to member functions of receivers that
// derive from sigslot::has_slots. A connection ends when its receiver is destroyed.
#pragma once

#include <mutex>

#include "kzbase/sigslot.h"

// Connects `member` of `receiver` unless that very pair is connected already, as one
// step under the signal's lock. (Connections of destroyed receivers need no sweeping
// here: has_slots removes them when the receiver goes.)
template <typename T, typename... Args>
void sigslotConnect(sigslot::signal<Args...>& signal, T* receiver, void (T::*member)(Args...)) {
    if (!receiver)
        return;
    std::lock_guard<sigslot::signal<Args...>> lock(signal);
    if (!signal.connected(receiver, member))
        signal.connect(receiver, member);
}

// The form for signals of one argument.
template <typename T, typename A1>
void sigslotConnectArgs1(sigslot::signal1<A1>& signal, T* receiver, void (T::*member)(A1)) {
    sigslotConnect(signal, receiver, member);
}

// Ends every connection of `receiver` to `signal`.
template <typename... Args>
void sigslotDisconnect(sigslot::signal<Args...>& signal, sigslot::has_slots* receiver) {
    if (receiver)
        signal.disconnect(receiver);
}
