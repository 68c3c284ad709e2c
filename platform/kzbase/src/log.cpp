/*
 * Emulates the client's logging for tests. Named log objects and DoLog2 feed one recorder of
 * LogLine values: a named log tags its lines with its narrowed name, and DoLog2 uses an empty
 * name. One 64-bit mask of disabled levels is shared by every log object and by IsLogLevelEnabled.
 * FlushLog only counts its calls. resetLog clears the lines, the flush count and the mask
 * together.
 */
#include "kzbase/log.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kzbase/testing.h"
#include "platform/recorder.h"
#include "platform/utf8.h"
#include "state.h"

using kzbase::testing::LogLine;

namespace {

// Outlives every static that logs at exit.
platform::Recorder<LogLine>& lines() {
    static auto* r = new platform::Recorder<LogLine>;
    return *r;
}

std::atomic<int> g_flushes{0};

// Bit n set: level n is disabled. Read on every log statement, so lock-free.
std::atomic<uint64_t> g_disabledLevels{0};

bool levelEnabled(uint16_t level) {
    // Levels 64 and above have no bit, so they always report enabled. The test on level comes
    // first, which avoids a shift by 64 or more. Example: disabling level 3 sets the bit 1<<3,
    // which is 8.
    return level >= 64 || !(g_disabledLevels.load(std::memory_order_relaxed) & (1ull << level));
}

void record(const std::string& logName, uint16_t level, const char* tag, const char* file,
            uint16_t line, const char* function, const char16_t* text, const char* moduleName) {
    LogLine l;
    l.logName = logName;
    l.level = level;
    l.tag = tag ? tag : "";
    l.file = file ? file : "";
    l.line = line;
    l.function = function ? function : "";
    // Null text is stored as empty text.
    l.text = text ? std::u16string(text) : std::u16string();
    l.moduleName = moduleName ? moduleName : "";
    lines().record(std::move(l));
}

class NamedLog final : public LogExport {
public:
    explicit NamedLog(std::string name) : m_name(std::move(name)) {}
    void write(uint16_t level, const char* tag, const char* file, uint16_t line,
               const char* function, const char16_t* text, const char* moduleName) override {
        record(m_name, level, tag, file, line, function, text, moduleName);
    }
    bool isLevelEnabled(uint16_t level) override { return levelEnabled(level); }

private:
    std::string m_name;
};

std::string narrow(const wchar_t* name) {
    std::string out;
    for (; name && *name; ++name)
        out += *name < 0x80 ? static_cast<char>(*name) : '?';
    return out;
}

}  // namespace

LogExport* GetLogInstance(const wchar_t* name) {
    static std::mutex mutex;
    static auto* logs = new std::map<std::string, std::unique_ptr<NamedLog>>;
    std::string key = narrow(name);
    std::lock_guard<std::mutex> lock(mutex);
    // operator[] inserts an empty slot on first use, and the log is created while the lock is
    // held, so concurrent first calls for one name get the same object.
    auto& slot = (*logs)[key];
    if (!slot)
        slot = std::make_unique<NamedLog>(key);
    return slot.get();
}

bool IsLogLevelEnabled(uint16_t level) {
    return levelEnabled(level);
}

void DoLog2(uint16_t level, const char* tag, const char* file, uint16_t line, const char* function,
            const char16_t* text, const char* moduleName) {
    // Every call is kept, whatever its level, so that tests see what plug-ins send.
    record(std::string(), level, tag, file, line, function, text, moduleName);
}

void FlushLog() {
    ++g_flushes;
}

namespace kzbase::detail {

void resetLog() {
    lines().reset();
    g_flushes = 0;
    g_disabledLevels.store(0);
}

}  // namespace kzbase::detail

namespace kzbase::testing {

std::string LogLine::textUtf8() const {
    return platform::toUtf8(text);
}

std::vector<LogLine> logLines() {
    return lines().calls();
}

void clearLog() {
    lines().clear();
    // Unlike resetLog, this keeps the disabled-level mask.
    g_flushes = 0;
}

int flushCount() {
    return g_flushes;
}

void setLogLevelEnabled(uint16_t level, bool enabled) {
    // Levels that have no bit in the mask are ignored.
    if (level >= 64)
        return;
    if (enabled)
        g_disabledLevels.fetch_and(~(1ull << level));
    else
        g_disabledLevels.fetch_or(1ull << level);
}

void setLogSink(std::function<void(const LogLine&)> sink) {
    lines().setSink(std::move(sink));
}

}  // namespace kzbase::testing
