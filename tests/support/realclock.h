// Real-clock tests of a wait check only its lower bound: the machines running the tests
// are shared, and a loaded one makes any wait end late.
//
// A coarse Qt timer (the default) may end up to 5 % early: one of a multiple of 500 ms
// below 5 s moves its end, within that margin, to the nearest half second of the
// monotonic clock. Due a little past a half second, it ends early every time, by the
// lesser of 5 % and that little; due elsewhere, it may as well end late. A wait started
// right after startPastAHalfSecond() lets one run catch a coarse timer where a precise
// one is owed.
#pragma once

#include <QElapsedTimer>
#include <QThread>

namespace realclock {

// Waits, less than half a second, until the monotonic clock is 100 ms past a half second,
// and gives a clock started then.
inline QElapsedTimer startPastAHalfSecond() {
    constexpr qint64 kPast = 100;
    QElapsedTimer clock;
    clock.start();
    const qint64 into = clock.msecsSinceReference() % 500;
    QThread::msleep(static_cast<unsigned long>((kPast - into + 500) % 500));
    clock.start();
    return clock;
}

}  // namespace realclock
