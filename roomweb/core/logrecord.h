// One log line, built on the caller's stack and written through the client's logging
// when the statement ends:
//
//     LUMO_LOG("cefchannel", 1) << "sid=" << sid;
//
// Appends are skipped when the level was disabled at construction; lines of up to 511
// UTF-16 units never touch the heap. A record with an owner writes through it (asking
// the owner's level again); one without writes through the client's DoLog2.
//
// The level test, every append's enabled test and the flush decision are inline, so that
// a statement at a disabled level costs the owner's level queries and nothing else; the
// work of an enabled append is out of line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kzbase/log.h"

class QString;

class LogRecord {
public:
    LogRecord(const char* tag, uint16_t level, const char* file, uint16_t line,
              const char* function, LogExport* owner)
        : m_tag(tag),
          m_level(level),
          m_file(file),
          m_line(line),
          m_function(function),
          m_enabled(owner ? owner->isLevelEnabled(level) : IsLogLevelEnabled(level)),
          m_owner(owner) {
        // The text exists only for an enabled record: a disabled one stores no more than
        // what its flush needs.
        if (m_enabled) {
            m_text = m_inline;
            m_length = 0;
            m_capacity = kInlineUnits - 1;
            m_inline[0] = 0;
        }
    }
    LogRecord(const char* tag, uint16_t level, const char* file, uint16_t line,
              const char* function)
        : LogRecord(tag, level, file, line, function, nullptr) {}

    // With an owner, the level is asked again here and that answer alone decides whether
    // the line is written; a record disabled at construction has no text and writes an
    // empty one.
    ~LogRecord() {
        if (m_enabled)
            flushText();
        else if (m_owner)
            flushEmptyToOwner();
        else
            writeToDefaultLog();
    }

    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    // Narrow text is in the client's code page.
    LogRecord& operator<<(const char* text) {
        if (m_enabled && text)
            appendNarrowZ(text);
        return *this;
    }
    LogRecord& operator<<(const std::string& text) {
        if (m_enabled)
            appendNarrow(text.data(), text.size());
        return *this;
    }
    LogRecord& operator<<(const wchar_t* text) {
        if (m_enabled && text)
            appendWideZ(text);
        return *this;
    }
    LogRecord& operator<<(const std::wstring& text) {
        if (m_enabled)
            appendWide(text.data(), text.size());
        return *this;
    }
    LogRecord& operator<<(const char16_t* text) {
        if (m_enabled && text)
            appendUtf16Z(text);
        return *this;
    }
    LogRecord& operator<<(const std::u16string& text) {
        if (m_enabled)
            appendUtf16(text.data(), text.size());
        return *this;
    }
    LogRecord& operator<<(const QString& text) {
        if (m_enabled)
            appendQString(text);
        return *this;
    }
    LogRecord& operator<<(int value) { return appendSignedIfEnabled(value); }
    LogRecord& operator<<(unsigned value) { return appendUnsignedIfEnabled(value); }
    LogRecord& operator<<(long value) { return appendSignedIfEnabled(value); }
    LogRecord& operator<<(unsigned long value) { return appendUnsignedIfEnabled(value); }
    LogRecord& operator<<(long long value) { return appendSignedIfEnabled(value); }
    LogRecord& operator<<(unsigned long long value) { return appendUnsignedIfEnabled(value); }
    // A byte, as a number.
    LogRecord& operator<<(unsigned char value) { return appendUnsignedIfEnabled(value); }
    LogRecord& operator<<(double value) {
        if (m_enabled)
            appendDouble(value);
        return *this;
    }
    LogRecord& operator<<(bool value) {
        if (m_enabled)
            appendBool(value);
        return *this;
    }
    LogRecord& operator<<(const void* pointer) {
        if (m_enabled)
            appendPointer(pointer);
        return *this;
    }

    bool enabled() const { return m_enabled; }
    const char16_t* text() const { return m_enabled ? m_text : u""; }
    uint32_t length() const { return m_enabled ? m_length : 0; }
    uint32_t capacity() const { return m_enabled ? m_capacity : kInlineUnits - 1; }

private:
    static constexpr uint32_t kInlineUnits = 512;

    LogRecord& appendSignedIfEnabled(long long value) {
        if (m_enabled)
            appendSigned(value);
        return *this;
    }
    LogRecord& appendUnsignedIfEnabled(unsigned long long value) {
        if (m_enabled)
            appendUnsigned(value);
        return *this;
    }

    // Room for n more units at the end of the text, growing the buffer when needed;
    // null when the text cannot grow.
    char16_t* reserve(size_t n);
    void terminate() { m_text[m_length] = 0; }
    void appendUtf16(const char16_t* units, size_t n);
    void appendUtf16Z(const char16_t* units);
    void appendQString(const QString& text);
    void appendWide(const wchar_t* units, size_t n);
    void appendWideZ(const wchar_t* units);
    void appendNarrow(const char* bytes, size_t n);
    void appendNarrowZ(const char* bytes);
    void appendNarrowByCodec(const char* bytes, size_t n);
    void appendAscii(const char* chars, size_t n);
    void appendSigned(long long value);
    void appendUnsigned(unsigned long long value);
    void appendDouble(double value);
    void appendBool(bool value);
    void appendPointer(const void* pointer);
    void flushEmptyToOwner() {
        if (m_owner->isLevelEnabled(m_level))
            writeToOwner();
    }
    void flushText();
    void writeToOwner();
    void writeToDefaultLog();

    // Set only when the record is enabled.
    char16_t m_inline[kInlineUnits];
    char16_t* m_text;
    uint32_t m_length;
    uint32_t m_capacity;
    const char* m_tag;
    uint16_t m_level;
    const char* m_file;
    uint16_t m_line;
    const char* m_function;
    bool m_enabled;
    LogExport* m_owner;
};

namespace lumo::detail {
// Set once at start-up, read by every statement.
extern LogExport* g_moduleLog;
}  // namespace lumo::detail

// The module's log object ("lumocef.lg"); null until start-up set it.
inline LogExport* moduleLog() {
    return lumo::detail::g_moduleLog;
}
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
