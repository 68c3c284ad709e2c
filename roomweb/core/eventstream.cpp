/*
 * Forwards event-stream notes to four functions of kzbase.dll, which are looked up together on
 * first use and kept for the process; each wrapper calls its function only when the lookup found
 * it and otherwise does nothing.
 */
#include "roomweb/core/eventstream.h"

#include <windows.h>

#include <QDateTime>

namespace lumo {

namespace {

struct EventFunctions {
    using AddEvent = void (*)(const char*, const char*, int64_t, const char*);
    using SingleEvent = void (*)(const char*, int64_t, const char*);
    using NewEventStream = void (*)(const char*, const char*, int64_t, int);
    using ReportEventStream = void (*)(const char*);

    AddEvent addEvent = nullptr;
    SingleEvent singleEvent = nullptr;
    NewEventStream newEventStream = nullptr;
    ReportEventStream reportEventStream = nullptr;

    template <typename Fn>
    static Fn resolve(HMODULE module, const char* name) {
        // GetProcAddress's result passes through a plain function-pointer type before taking the
        // exact signature; a null module gives null without any lookup.
        return module ? reinterpret_cast<Fn>(
                            reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                      : nullptr;
    }

    EventFunctions() {
        // GetModuleHandleW neither loads the library nor adds a reference, so the functions are
        // found only when kzbase.dll is already in the process at the first note; otherwise all
        // four stay null for good.
        HMODULE kzbase = GetModuleHandleW(L"kzbase.dll");
        addEvent = resolve<AddEvent>(kzbase, "addEvent");
        singleEvent = resolve<SingleEvent>(kzbase, "singleEvent");
        newEventStream = resolve<NewEventStream>(kzbase, "newEventStream");
        reportEventStream = resolve<ReportEventStream>(kzbase, "reportEventStream");
    }
};

const EventFunctions& functions() {
    static const EventFunctions f;
    return f;
}

}  // namespace

int64_t nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

void addEvent(const char* stream, const char* event, int64_t timeMs, const char* extra) {
    if (auto fn = functions().addEvent)
        fn(stream, event, timeMs, extra);
}

void singleEvent(const char* event, int64_t timeMs, const char* extra) {
    if (auto fn = functions().singleEvent)
        fn(event, timeMs, extra);
}

void newEventStream(const char* stream, const char* event, int64_t timeMs, int flags) {
    if (auto fn = functions().newEventStream)
        fn(stream, event, timeMs, flags);
}

void reportEventStream(const char* stream) {
    if (auto fn = functions().reportEventStream)
        fn(stream);
}

void eventNote(const char* event, const char* extra) {
    // One timestamp serves both notes, so they carry the same time.
    const int64_t now = nowMs();
    addEvent("joinChannel", event, now, extra);
    singleEvent(event, now, extra);
}

}  // namespace lumo
