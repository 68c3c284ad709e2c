// Event-stream notes through the client's base library, whose functions are looked up
// by name once; a note is skipped when the function is missing.
#pragma once

#include <cstdint>

namespace lumo {

int64_t nowMs();
void addEvent(const char* stream, const char* event, int64_t timeMs, const char* extra = nullptr);
void singleEvent(const char* event, int64_t timeMs, const char* extra = nullptr);
void newEventStream(const char* stream, const char* event, int64_t timeMs, int flags);
void reportEventStream(const char* stream);
// addEvent("joinChannel", event, now, extra) and then singleEvent(event, now, extra).
void eventNote(const char* event, const char* extra = nullptr);

}  // namespace lumo
