#include "kzbase/log.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "kzbase/testing.h"

using kzbase::testing::LogLine;

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogLine> lines;
    std::function<void(const LogLine&)> sink;
    int flushes = 0;
};

LogState& state() {
    static LogState* s = new LogState;  // outlives every static that logs at exit
    return *s;
}

// Bit n set: level n is disabled. Read on every log statement, so lock-free.
std::atomic<uint64_t> g_disabledLevels{0};

bool levelEnabled(uint16_t level) {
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
    l.text = text ? std::u16string(text) : std::u16string();
    l.moduleName = moduleName ? moduleName : "";
    LogState& s = state();
    std::function<void(const LogLine&)> sink;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.lines.push_back(l);
        sink = s.sink;
    }
    if (sink)
        sink(l);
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
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.flushes;
}

namespace kzbase::testing {

std::string LogLine::textUtf8() const {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<LogLine> logLines() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.lines;
}

void clearLog() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.lines.clear();
    s.flushes = 0;
}

int flushCount() {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.flushes;
}

void setLogLevelEnabled(uint16_t level, bool enabled) {
    if (level >= 64)
        return;
    if (enabled)
        g_disabledLevels.fetch_and(~(1ull << level));
    else
        g_disabledLevels.fetch_or(1ull << level);
}

void enableAllLogLevels() {
    g_disabledLevels.store(0);
}

void setLogSink(std::function<void(const LogLine&)> sink) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sink = std::move(sink);
}

}  // namespace kzbase::testing
