// The local time: the host's clock, or a moment that tests fix.
#include <windows.h>

#include <chrono>
#include <ctime>
#include <mutex>

#include "resets.h"
#include "win32/testing.h"

namespace {

// While `fixed` is set, GetLocalTime returns `time` unchanged instead of reading the host clock.
struct ClockState {
    std::mutex mutex;
    bool fixed = false;
    SYSTEMTIME time{};
};

ClockState& clockState() {
    // Never deleted, so the state outlives static destruction at exit.
    static auto* s = new ClockState;
    return *s;
}

}  // namespace

extern "C" {

void GetLocalTime(LPSYSTEMTIME time) {
    if (!time)
        return;
    {
        ClockState& s = clockState();
        std::lock_guard<std::mutex> lock(s.mutex);
        // The lock covers only the fixed-time check; the host clock is read after it is released.
        if (s.fixed) {
            *time = s.time;
            return;
        }
    }
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    // localtime_r converts in the host's time zone and writes to the caller's struct.
    localtime_r(&seconds, &local);
    time->wYear = WORD(local.tm_year + 1900);
    time->wMonth = WORD(local.tm_mon + 1);
    time->wDayOfWeek = WORD(local.tm_wday);
    time->wDay = WORD(local.tm_mday);
    time->wHour = WORD(local.tm_hour);
    time->wMinute = WORD(local.tm_min);
    time->wSecond = WORD(local.tm_sec);
    // The milliseconds come from the same `now` as the seconds; an epoch count ending in ...1234
    // ms gives 234.
    time->wMilliseconds = WORD(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
}

}  // extern "C"

namespace win32::testing {

void setLocalTime(const SYSTEMTIME& time) {
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fixed = true;
    s.time = time;
}

}  // namespace win32::testing

namespace win32::detail {

void resetLocalTime() {
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the flag is cleared; the stored time stays but is ignored until setLocalTime is called
    // again.
    s.fixed = false;
}

}  // namespace win32::detail
