// The client's event streams: timed notes that the client groups by stream and reports.
// Plug-ins look these functions up by name on the loaded base library.
#pragma once

#include <cstdint>

extern "C" {
void addEvent(const char* stream, const char* event, int64_t timeMs, const char* extra);
void singleEvent(const char* event, int64_t timeMs, const char* extra);
void newEventStream(const char* stream, const char* event, int64_t timeMs, int flags);
void reportEventStream(const char* stream);
}
