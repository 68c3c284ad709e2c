// The client's native signals: a signal calls the member functions connected to it;
// a receiver derives from has_slots, which ends its connections when it is destroyed.
// Connections are not copied with a receiver.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace sigslot {

class has_slots;

namespace detail {

class signal_base {
public:
    // The receiver is being destroyed or disconnected: forget its connections.
    virtual void slot_disconnect(has_slots* receiver) = 0;

protected:
    ~signal_base() = default;
};

}  // namespace detail

class has_slots {
public:
    has_slots() = default;
    has_slots(const has_slots&) {}
    has_slots& operator=(const has_slots&) { return *this; }
    virtual ~has_slots() { disconnect_all(); }

    // Ends every connection to this receiver.
    void disconnect_all() {
        std::set<detail::signal_base*> senders;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            senders.swap(m_senders);
        }
        for (detail::signal_base* sender : senders)
            sender->slot_disconnect(this);
    }

    // Bookkeeping of the signals connected to this receiver; called by signals only.
    void signal_connect(detail::signal_base* sender) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_senders.insert(sender);
    }
    void signal_disconnect(detail::signal_base* sender) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_senders.erase(sender);
    }

private:
    std::mutex m_mutex;
    std::set<detail::signal_base*> m_senders;
};

// A signal with the argument types Args. lock() and unlock() guard its connection list
// (recursively), so that callers can test and connect as one step.
template <typename... Args>
class signal : public detail::signal_base {
public:
    signal() = default;
    signal(const signal&) = delete;
    signal& operator=(const signal&) = delete;
    ~signal() { disconnect_all(); }

    // Appends a connection; the same receiver and member may be connected twice.
    template <typename T>
    void connect(T* receiver, void (T::*member)(Args...)) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_connections.push_back(std::make_shared<Connection<T>>(receiver, member));
        }
        receiver->signal_connect(this);
    }

    template <typename T>
    bool connected(T* receiver, void (T::*member)(Args...)) const {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return std::any_of(m_connections.begin(), m_connections.end(), [&](const auto& c) {
            auto* typed = dynamic_cast<Connection<T>*>(c.get());
            return typed && typed->m_receiver == receiver && typed->m_member == member;
        });
    }

    void disconnect(has_slots* receiver) {
        slot_disconnect(receiver);
        receiver->signal_disconnect(this);
    }

    void disconnect_all() {
        std::vector<std::shared_ptr<ConnectionBase>> connections;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            connections.swap(m_connections);
        }
        for (const auto& c : connections)
            c->receiver()->signal_disconnect(this);
    }

    size_t connectionCount() const {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_connections.size();
    }

    // Calls every connection made before the call, in connection order. (No method named
    // emit: Qt defines that word away.)
    void operator()(Args... args) {
        std::vector<std::shared_ptr<ConnectionBase>> connections;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            connections = m_connections;
        }
        for (const auto& c : connections)
            c->call(args...);
    }

    void lock() { m_mutex.lock(); }
    void unlock() { m_mutex.unlock(); }

    void slot_disconnect(has_slots* receiver) override {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_connections.erase(
            std::remove_if(m_connections.begin(), m_connections.end(),
                           [&](const auto& c) { return c->receiver() == receiver; }),
            m_connections.end());
    }

private:
    struct ConnectionBase {
        virtual ~ConnectionBase() = default;
        virtual has_slots* receiver() const = 0;
        virtual void call(Args... args) = 0;
    };
    template <typename T>
    struct Connection final : ConnectionBase {
        Connection(T* receiver, void (T::*member)(Args...))
            : m_receiver(receiver), m_member(member) {}
        has_slots* receiver() const override { return m_receiver; }
        void call(Args... args) override { (m_receiver->*m_member)(args...); }
        T* m_receiver;
        void (T::*m_member)(Args...);
    };

    mutable std::recursive_mutex m_mutex;
    std::vector<std::shared_ptr<ConnectionBase>> m_connections;
};

using signal0 = signal<>;
template <typename A1>
using signal1 = signal<A1>;
template <typename A1, typename A2>
using signal2 = signal<A1, A2>;
template <typename A1, typename A2, typename A3>
using signal3 = signal<A1, A2, A3>;
template <typename A1, typename A2, typename A3, typename A4>
using signal4 = signal<A1, A2, A3, A4>;

}  // namespace sigslot
