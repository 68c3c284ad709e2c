// What a stand-in records for tests: the calls made on it (or the events that happened
// to it) in order. Each record has one Recorder, which the stand-in's testing header
// reads and its reset() clears.
#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

// Thread-safe: any thread records, tests read copies. `List` is the container that the
// testing header hands out (a QStringList, say), so a reader gets what it is used to.
template <typename Call, typename List = std::vector<Call>>
class Recorder {
public:
    using Sink = std::function<void(const Call&)>;

    // Appends the call, then hands it to the sink (outside the lock: a sink may read the
    // calls or record another).
    void record(Call call) {
        Sink sink;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_calls.push_back(call);
            sink = m_sink;
        }
        if (sink)
            sink(call);
    }

    // Every call recorded since the last clear, in order.
    List calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

    // Forgets the calls; the sink stays.
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    // Sees every call as it is recorded (for programs that show them); an empty function
    // removes it.
    void setSink(Sink sink) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sink = std::move(sink);
    }

    // Forgets the calls and the sink.
    void reset() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_sink = nullptr;
    }

private:
    mutable std::mutex m_mutex;
    List m_calls;
    Sink m_sink;
};

}  // namespace platform
