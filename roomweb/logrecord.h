// One log line, built on the caller's stack and written through the client's logging
// when the statement ends:
//
//     LUMO_LOG("cefchannel", 1) << "sid=" << sid;
//
// Appends are skipped when the level was disabled at construction; lines of up to 511
// UTF-16 units never touch the heap. A record with an owner writes through it (asking
// the owner's level again); one without writes through the client's DoLog2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class LogExport;
class QString;

class LogRecord {
public:
    LogRecord(const char* tag, uint16_t level, const char* file, uint16_t line,
              const char* function, LogExport* owner);
    LogRecord(const char* tag, uint16_t level, const char* file, uint16_t line,
              const char* function);
    ~LogRecord();

    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    // Narrow text is in the client's code page.
    LogRecord& operator<<(const char* text);
    LogRecord& operator<<(const std::string& text);
    LogRecord& operator<<(const wchar_t* text);
    LogRecord& operator<<(const std::wstring& text);
    LogRecord& operator<<(const char16_t* text);
    LogRecord& operator<<(const std::u16string& text);
    LogRecord& operator<<(const QString& text);
    LogRecord& operator<<(int value);
    LogRecord& operator<<(unsigned value);
    LogRecord& operator<<(long value);
    LogRecord& operator<<(unsigned long value);
    LogRecord& operator<<(long long value);
    LogRecord& operator<<(unsigned long long value);
    LogRecord& operator<<(unsigned char value);  // a byte, as a number
    LogRecord& operator<<(double value);
    LogRecord& operator<<(bool value);
    LogRecord& operator<<(const void* pointer);

    bool enabled() const { return m_enabled; }
    const char16_t* text() const { return m_text; }
    uint32_t length() const { return m_length; }
    uint32_t capacity() const { return m_capacity; }

private:
    static constexpr uint32_t kInlineUnits = 512;

    // Room for n more units at the end of the text, growing the buffer when needed;
    // null when the text cannot grow.
    char16_t* reserve(size_t n);
    void appendUtf16(const char16_t* units, size_t n);
    void appendWide(const wchar_t* units, size_t n);
    void appendNarrow(const char* bytes, size_t n);
    void appendAscii(const char* chars, size_t n);
    template <typename Int>
    LogRecord& appendInteger(Int value);

    char16_t m_inline[kInlineUnits];
    char16_t* m_text;
    uint32_t m_length = 0;
    uint32_t m_capacity = kInlineUnits - 1;
    const char* m_tag;
    uint16_t m_level;
    const char* m_file;
    uint16_t m_line;
    const char* m_function;
    bool m_enabled;
    LogExport* m_owner;
};

// The module's log object ("lumocef.lg"); null until start-up set it.
LogExport* moduleLog();
// Keeps the first object it is given for the life of the process.
void setModuleLog(LogExport* log);
// This library's file name without its folder, found once at load.
const char* moduleFileName();

namespace lumo::detail {
// The file name of the module holding `buffer`, written into it (at most `size` bytes);
// returns the part behind the last path separator, or "" when it cannot be found.
const char* computeModuleFileName(char* buffer, size_t size);
// The qualified name inside a compiler's function signature
// ("void lumo::Foo::bar(int)" gives "lumo::Foo::bar"); a text without a parameter
// list is returned as it is.
const char* qualifiedFunctionName(const char* signature, char* out, size_t size);
}  // namespace lumo::detail

#define LUMO_LOG(tag, level) \
    LogRecord((tag), (level), __FILE__, __LINE__, __PRETTY_FUNCTION__, moduleLog())
#define LUMO_LOG_NO_OWNER(tag, level) \
    LogRecord((tag), (level), __FILE__, __LINE__, __PRETTY_FUNCTION__)
