// Test controls of the base-library stand-in. Only tests and stand-in programs include this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IKZComMgr;
class IUnk;

namespace kzbase::testing {

// Restores the stand-in's state: no log lines, flushes, sink or disabled levels; no
// performance records and level 0; no event notes; no components; no pool allocation
// failing. What the process keeps for its life stays: the property-name ids and the
// performance string ids (the plug-in holds on to both), the component manager installed
// by the client library, and the count of pool blocks (they outlive tests).
void reset();

// ---- Log ----------------------------------------------------------------------------

struct LogLine {
    std::string logName;  // the log object's name, or "" for DoLog2
    uint16_t level = 0;
    std::string tag;
    std::string file;
    uint16_t line = 0;
    std::string function;
    std::u16string text;
    std::string moduleName;

    std::string textUtf8() const;
};

// Every line written since the last clear, in order.
std::vector<LogLine> logLines();
// Forgets the lines and the flush count (for tests that look at what follows a point).
void clearLog();
int flushCount();
// Levels are enabled until switched off; the switch applies to every log object and to
// IsLogLevelEnabled. Only levels 0 to 63 can be switched.
void setLogLevelEnabled(uint16_t level, bool enabled);
// Called with every line as it is written (for programs that show the log).
void setLogSink(std::function<void(const LogLine&)> sink);

// ---- Performance records ------------------------------------------------------------

struct PerfRecord {
    int kind = 0;
    uint16_t level = 0;
    uint16_t nameId = 0;
    uint16_t extraId = 0;
};
std::vector<PerfRecord> perfRecords();
void setPerfLogLevel(int level);
std::string perfString(uint16_t id);

// ---- Event streams ------------------------------------------------------------------

// Event-stream notes, in order.
struct EventNote {
    std::string function;  // "addEvent", "singleEvent", "newEventStream" or "reportEventStream"
    std::string stream;
    std::string event;
    int64_t timeMs = 0;
    std::string extra;
    bool hasExtra = false;
};
std::vector<EventNote> eventNotes();

// ---- Components ---------------------------------------------------------------------

// comMgr() answers through `manager` (not owned) until another is installed; null goes
// back to the manager that finds nothing.
void installComMgr(IKZComMgr* manager);
// coCreateComInstance(componentId) returns what `factory` makes (a new object carrying
// one reference); an empty function removes the component.
void setComponentFactory(const std::string& componentId, std::function<IUnk*()> factory);

// ---- Pooled memory ------------------------------------------------------------------

// Blocks of mp_alloc not yet given back.
long poolLiveBlocks();
// The next `count` calls of mp_alloc fail.
void failPoolAllocations(int count);

// ---- Property-name ids --------------------------------------------------------------

// Calls of insert_name_id since the process started.
int insertNameIdCalls();

}  // namespace kzbase::testing
