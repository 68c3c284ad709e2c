/*
 * Keeps three pieces of shared state for the perf calls: a string table, a recorder of the records
 * passed to Record, and a log level. Callers intern a text once with AddToStrTable and pass the
 * 1-based id to Record. Tests read the records and strings back through kzbase::testing and set
 * the level. resetPerf clears the records and the level but leaves the string table, so ids handed
 * out earlier stay valid.
 */
#include "kzbase/perf.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "kzbase/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

// mutex guards strings only; records is used without it, and the level lives apart as an atomic.
struct PerfState {
    std::mutex mutex;
    std::vector<std::string> strings;
    platform::Recorder<kzbase::testing::PerfRecord> records;
};

PerfState& state() {
    static PerfState* s = new PerfState;
    return *s;
}

std::atomic<int> g_perfLevel{0};

}  // namespace

namespace Perf {

// Linear search for an equal text, then appends. The id is index + 1, so a text never gets 0. A
// null text counts as the empty string. Example: "alpha" gives 1, "beta" gives 2, "alpha" again
// gives 1.
uint16_t AddToStrTable(const char* text) {
    std::string s = text ? text : "";
    PerfState& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    for (size_t i = 0; i < st.strings.size(); ++i) {
        if (st.strings[i] == s)
            return static_cast<uint16_t>(i + 1);
    }
    st.strings.push_back(s);
    return static_cast<uint16_t>(st.strings.size());
}

int GetPerfLogLevel() {
    return g_perfLevel.load(std::memory_order_relaxed);
}

// Records every call whatever the current level; the level is not checked here.
void Record(int kind, uint16_t level, uint16_t nameId, uint16_t extraId) {
    state().records.record({kind, level, nameId, extraId});
}

}  // namespace Perf

namespace kzbase::detail {

// The string table stays: its ids are handed out once and kept by the callers.
void resetPerf() {
    state().records.reset();
    g_perfLevel.store(0);
}

}  // namespace kzbase::detail

namespace kzbase::testing {

std::vector<PerfRecord> perfRecords() {
    return state().records.calls();
}

void setPerfLogLevel(int level) {
    g_perfLevel.store(level);
}

// Answers an empty string for id 0 or any id past the table.
std::string perfString(uint16_t id) {
    PerfState& st = state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return id >= 1 && id <= st.strings.size() ? st.strings[id - 1] : std::string();
}

}  // namespace kzbase::testing
