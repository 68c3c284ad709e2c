/*
 * Emulates the event-stream functions by recording each call as an EventNote, in call order, in a
 * recorder that is never freed. Tests read the notes back with eventNotes, and resetEventNotes
 * empties them.
 */
#include "kzbase/eventstream.h"

#include <string>
#include <vector>

#include "kzbase/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

platform::Recorder<kzbase::testing::EventNote>& notes() {
    static auto* r = new platform::Recorder<kzbase::testing::EventNote>;
    return *r;
}

void note(const char* function, const char* stream, const char* event, int64_t timeMs,
          const char* extra) {
    // Null strings are kept as empty text; hasExtra tells a null extra apart from an empty one.
    notes().record({function, stream ? stream : "", event ? event : "", timeMs, extra ? extra : "",
                    extra != nullptr});
}

}  // namespace

extern "C" {

void addEvent(const char* stream, const char* event, int64_t timeMs, const char* extra) {
    note("addEvent", stream, event, timeMs, extra);
}

void singleEvent(const char* event, int64_t timeMs, const char* extra) {
    note("singleEvent", nullptr, event, timeMs, extra);
}

// The flags argument is dropped, and a stream start never carries an extra.
void newEventStream(const char* stream, const char* event, int64_t timeMs, int) {
    note("newEventStream", stream, event, timeMs, nullptr);
}

void reportEventStream(const char* stream) {
    // A report keeps only the stream name: the event is empty and the time is 0.
    note("reportEventStream", stream, nullptr, 0, nullptr);
}

}  // extern "C"

namespace kzbase::detail {

void resetEventNotes() {
    notes().reset();
}

}  // namespace kzbase::detail

namespace kzbase::testing {

std::vector<EventNote> eventNotes() {
    return notes().calls();
}

}  // namespace kzbase::testing
