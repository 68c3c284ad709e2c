// Test controls of the base-library stand-in. Only tests and stand-in programs include this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class IKZComMgr;
class IUnk;

namespace kzbase::testing {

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
void clearLog();
int flushCount();
// Levels are enabled by default; the switch applies to every log object and to
// IsLogLevelEnabled. Only levels 0 to 63 can be switched.
void setLogLevelEnabled(uint16_t level, bool enabled);
void enableAllLogLevels();
// Called with every line as it is written (for programs that show the log).
void setLogSink(std::function<void(const LogLine&)> sink);

struct PerfRecord {
    int kind = 0;
    uint16_t level = 0;
    uint16_t nameId = 0;
    uint16_t extraId = 0;
};
std::vector<PerfRecord> perfRecords();
void clearPerf();
void setPerfLogLevel(int level);
std::string perfString(uint16_t id);

// comMgr() answers through `manager` (not owned) until another is installed; null goes
// back to the manager that finds nothing.
void installComMgr(IKZComMgr* manager);
// coCreateComInstance(componentId) returns what `factory` makes (a new object carrying
// one reference); an empty function removes the component.
void setComponentFactory(const std::string& componentId, std::function<IUnk*()> factory);

// Calls of insert_name_id since the process started.
int insertNameIdCalls();

}  // namespace kzbase::testing
