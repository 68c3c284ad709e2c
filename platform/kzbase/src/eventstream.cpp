#include "kzbase/eventstream.h"

#include <mutex>
#include <string>
#include <vector>

#include "kzbase/testing.h"

namespace {

struct EventState {
    std::mutex mutex;
    std::vector<kzbase::testing::EventNote> notes;
};

EventState& state() {
    static auto* s = new EventState;
    return *s;
}

void note(const char* function, const char* stream, const char* event, int64_t timeMs,
          const char* extra) {
    kzbase::testing::EventNote n{function, stream ? stream : "", event ? event : "",
                                 timeMs,   extra ? extra : "",   extra != nullptr};
    std::lock_guard<std::mutex> lock(state().mutex);
    state().notes.push_back(n);
}

}  // namespace

extern "C" {

void addEvent(const char* stream, const char* event, int64_t timeMs, const char* extra) {
    note("addEvent", stream, event, timeMs, extra);
}

void singleEvent(const char* event, int64_t timeMs, const char* extra) {
    note("singleEvent", nullptr, event, timeMs, extra);
}

void newEventStream(const char* stream, const char* event, int64_t timeMs, int) {
    note("newEventStream", stream, event, timeMs, nullptr);
}

void reportEventStream(const char* stream) {
    note("reportEventStream", stream, nullptr, 0, nullptr);
}

}  // extern "C"

namespace kzbase::testing {

std::vector<EventNote> eventNotes() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().notes;
}

void clearEventNotes() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().notes.clear();
}

}  // namespace kzbase::testing
