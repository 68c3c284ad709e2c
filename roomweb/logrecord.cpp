/*
 * Collects one log line as UTF-16 text and writes it when the record is destroyed. Appends take
 * effect only when the record's level was enabled at construction. They convert client-code-page,
 * wide, UTF-16, integer, double, bool and pointer values into a buffer that starts inline and
 * moves to a doubled heap buffer, capped at kMaxUnits. The destructor hands the text, tag, place
 * and a trimmed function name either to the owning LogExport, which rechecks its level, or to
 * DoLog2, along with this module's file name. That file name is computed once during static
 * initialisation.
 */
#include "roomweb/logrecord.h"

#include <windows.h>

#include <QString>
#include <charconv>
#include <cstring>
#include <new>

#include "roomweb/clienttext.h"
#include "kzbase/log.h"

namespace {

// A text never grows past this many units; longer appends are dropped.
constexpr uint64_t kMaxUnits = 1ull << 28;

LogExport* g_moduleLog = nullptr;

// Filled during static initialisation; g_moduleFileName points at the file-name part of the path
// in this buffer, or at the emptied buffer on failure.
char g_moduleFileBuffer[512];
const char* const g_moduleFileName =
    lumo::detail::computeModuleFileName(g_moduleFileBuffer, sizeof g_moduleFileBuffer);

}  // namespace

// The enabled flag is decided once here, by the owner's level check or, without an owner, by
// IsLogLevelEnabled; disabled records then skip all conversion work.
LogRecord::LogRecord(const char* tag, uint16_t level, const char* file, uint16_t line,
                     const char* function, LogExport* owner)
    : m_text(m_inline),
      m_tag(tag),
      m_level(level),
      m_file(file),
      m_line(line),
      m_function(function),
      m_enabled(owner ? owner->isLevelEnabled(level) : IsLogLevelEnabled(level)),
      m_owner(owner) {
    // The text starts as an empty string, so a record with nothing appended still writes a valid
    // text.
    m_inline[0] = 0;
}

LogRecord::LogRecord(const char* tag, uint16_t level, const char* file, uint16_t line,
                     const char* function)
    : LogRecord(tag, level, file, line, function, nullptr) {}

LogRecord::~LogRecord() {
    char function[256];
    if (m_owner) {
        // The owner's level is checked again at write time, so a level switched off after
        // construction drops the line; without an owner, DoLog2 is called whatever m_enabled was.
        if (m_owner->isLevelEnabled(m_level)) {
            m_owner->write(
                m_level, m_tag, m_file, m_line,
                lumo::detail::qualifiedFunctionName(m_function, function, sizeof function), m_text,
                moduleFileName());
        }
    } else {
        DoLog2(m_level, m_tag, m_file, m_line,
               lumo::detail::qualifiedFunctionName(m_function, function, sizeof function), m_text,
               moduleFileName());
    }
    // Only a heap buffer is freed; the inline buffer is part of the object.
    if (m_text != m_inline)
        delete[] m_text;
}

// Returns room for n more units after the text, growing the buffer when needed; it returns null
// when the total would exceed kMaxUnits or allocation fails, and the text is then left unchanged.
char16_t* LogRecord::reserve(size_t n) {
    if (uint64_t(m_length) + n <= m_capacity)
        return m_text + m_length;
    // The extra unit keeps room for the terminating zero.
    const uint64_t need = uint64_t(m_length) + n + 1;
    if (need > kMaxUnits)
        return nullptr;
    // The size starts at kInlineUnits and doubles until it holds need; for example, need just
    // above 2 × kInlineUnits yields 4 × kInlineUnits.
    uint64_t size = kInlineUnits;
    while (size < need)
        size *= 2;
    // nothrow new means an allocation failure drops the append instead of throwing out of a log
    // statement.
    auto* grown = new (std::nothrow) char16_t[size];
    if (!grown)
        return nullptr;
    std::memcpy(grown, m_text, m_length * sizeof(char16_t));
    grown[m_length] = 0;
    if (m_text != m_inline)
        delete[] m_text;
    m_text = grown;
    // One unit is held back for the terminator, so m_capacity counts text units only.
    m_capacity = static_cast<uint32_t>(size - 1);
    return m_text + m_length;
}

void LogRecord::appendUtf16(const char16_t* units, size_t n) {
    // Disabled records and null or empty input append nothing; an append that cannot be reserved
    // is dropped whole, never cut short.
    if (!m_enabled || !units || n == 0)
        return;
    char16_t* room = reserve(n);
    if (!room)
        return;
    std::memcpy(room, units, n * sizeof(char16_t));
    m_length += static_cast<uint32_t>(n);
    m_text[m_length] = 0;
}

// Wide texts are UTF-32 on this platform: units beyond the basic plane become pairs.
void LogRecord::appendWide(const wchar_t* units, size_t n) {
    if (!m_enabled || !units || n == 0)
        return;
    // The first pass counts UTF-16 units: two for values above 0xFFFF, otherwise one. Values above
    // 0x10FFFF are counted as two but written as one U+FFFD, so the reservation can exceed what is
    // written.
    size_t need = 0;
    for (size_t i = 0; i < n; ++i)
        need += static_cast<uint32_t>(units[i]) > 0xFFFF ? 2 : 1;
    char16_t* room = reserve(need);
    if (!room)
        return;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = static_cast<uint32_t>(units[i]);
        if (c > 0x10FFFF) {
            *room++ = 0xFFFD;
        } else if (c > 0xFFFF) {
            // For example, U+1F600 minus 0x10000 is 0xF600, which gives the high unit 0xD800 +
            // 0x3D = 0xD83D and the low unit 0xDC00 + 0x200 = 0xDE00.
            c -= 0x10000;
            *room++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *room++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *room++ = static_cast<char16_t>(c);
        }
    }
    // The length comes from the write pointer, because fewer units may be written than were
    // reserved.
    m_length = static_cast<uint32_t>(room - m_text);
    m_text[m_length] = 0;
}

// Widens each byte as unsigned; it checks neither m_enabled nor null, so every caller checks
// first.
void LogRecord::appendAscii(const char* chars, size_t n) {
    char16_t* room = reserve(n);
    if (!room)
        return;
    for (size_t i = 0; i < n; ++i)
        room[i] = static_cast<unsigned char>(chars[i]);
    m_length += static_cast<uint32_t>(n);
    m_text[m_length] = 0;
}

// Plain ASCII is widened in place; text with code-page characters goes through the
// client code page (it never yields more units than bytes).
void LogRecord::appendNarrow(const char* bytes, size_t n) {
    if (!m_enabled || !bytes || n == 0)
        return;
    // Counts the leading bytes below 0x80; only a text that is entirely ASCII skips the codec.
    size_t ascii = 0;
    while (ascii < n && static_cast<unsigned char>(bytes[ascii]) < 0x80)
        ++ascii;
    if (ascii == n) {
        appendAscii(bytes, n);
        return;
    }
    // Any non-ASCII byte sends the whole text, ASCII prefix included, through the client code
    // page.
    const QString decoded = lumo::fromClientText(bytes, static_cast<int>(n));
    appendUtf16(reinterpret_cast<const char16_t*>(decoded.utf16()),
                static_cast<size_t>(decoded.size()));
}

template <typename Int>
LogRecord& LogRecord::appendInteger(Int value) {
    if (!m_enabled)
        return *this;
    char buf[32];
    // One byte of the 32 is left unused; a 64-bit value needs at most 20 digits and a sign, so the
    // error branch does not occur for these types.
    auto result = std::to_chars(buf, buf + sizeof buf - 1, value);
    if (result.ec == std::errc())
        appendAscii(buf, static_cast<size_t>(result.ptr - buf));
    return *this;
}

LogRecord& LogRecord::operator<<(const char* text) {
    if (m_enabled && text)
        appendNarrow(text, std::strlen(text));
    return *this;
}

LogRecord& LogRecord::operator<<(const std::string& text) {
    // Embedded zero bytes in the string are kept; appendNarrow does the enabled check.
    appendNarrow(text.data(), text.size());
    return *this;
}

LogRecord& LogRecord::operator<<(const wchar_t* text) {
    if (m_enabled && text)
        appendWide(text, std::wcslen(text));
    return *this;
}

LogRecord& LogRecord::operator<<(const std::wstring& text) {
    appendWide(text.data(), text.size());
    return *this;
}

LogRecord& LogRecord::operator<<(const char16_t* text) {
    if (m_enabled && text)
        appendUtf16(text, std::char_traits<char16_t>::length(text));
    return *this;
}

LogRecord& LogRecord::operator<<(const std::u16string& text) {
    appendUtf16(text.data(), text.size());
    return *this;
}

LogRecord& LogRecord::operator<<(const QString& text) {
    appendUtf16(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
    return *this;
}

LogRecord& LogRecord::operator<<(int value) {
    return appendInteger(value);
}
LogRecord& LogRecord::operator<<(unsigned value) {
    return appendInteger(value);
}
LogRecord& LogRecord::operator<<(long value) {
    return appendInteger(value);
}
LogRecord& LogRecord::operator<<(unsigned long value) {
    return appendInteger(value);
}
LogRecord& LogRecord::operator<<(long long value) {
    return appendInteger(value);
}
LogRecord& LogRecord::operator<<(unsigned long long value) {
    return appendInteger(value);
}
LogRecord& LogRecord::operator<<(unsigned char value) {
    // Widening first makes the byte print as its number.
    return appendInteger(unsigned(value));
}

// Six decimals; a number whose text does not fit the 32-unit room appends nothing.
LogRecord& LogRecord::operator<<(double value) {
    if (!m_enabled)
        return *this;
    char buf[32];
    // Fixed form leaves 31 usable characters, so a positive value fits only with at most 24
    // integer digits, and a negative one with one fewer; 1e30, for example, is dropped.
    auto result = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, 6);
    if (result.ec == std::errc())
        appendAscii(buf, static_cast<size_t>(result.ptr - buf));
    return *this;
}

LogRecord& LogRecord::operator<<(bool value) {
    if (m_enabled)
        appendAscii(value ? "true" : "false", value ? 4 : 5);
    return *this;
}

// "0x" and at least eight upper-case hexadecimal digits.
LogRecord& LogRecord::operator<<(const void* pointer) {
    if (!m_enabled)
        return *this;
    // The buffer holds exactly the hex digits of a uintptr_t, so the conversion cannot run out of
    // room.
    char digits[2 * sizeof(uintptr_t)];
    auto result =
        std::to_chars(digits, digits + sizeof digits, reinterpret_cast<uintptr_t>(pointer), 16);
    const size_t n = static_cast<size_t>(result.ptr - digits);
    char buf[32] = {'0', 'x'};
    size_t at = 2;
    // Pads only up to eight digits: 0x1A2B gives 0x00001A2B and a null pointer gives 0x00000000,
    // while a longer address keeps all of its digits.
    for (size_t pad = n; pad < 8; ++pad)
        buf[at++] = '0';
    for (size_t i = 0; i < n; ++i) {
        char c = digits[i];
        // to_chars writes lower-case hex, so the letters are raised to upper case here.
        buf[at++] = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    appendAscii(buf, at);
    return *this;
}

LogExport* moduleLog() {
    return g_moduleLog;
}

void setModuleLog(LogExport* log) {
    // The first non-null log is kept; every later call changes nothing.
    if (!g_moduleLog)
        g_moduleLog = log;
}

const char* moduleFileName() {
    // Before this file's static initialisation has run the pointer is still zero, so records made
    // earlier get an empty name.
    return g_moduleFileName ? g_moduleFileName : "";
}

namespace lumo::detail {

// Finds the module that holds this static buffer, which is the library containing this file, and
// returns the file-name part of its path, stored in the buffer; the result is empty on any
// failure.
const char* computeModuleFileName(char* buffer, size_t size) {
    if (!buffer || size == 0)
        return "";
    buffer[0] = '\0';
    // GetModuleHandleExW is resolved at run time; if the export is missing, the name is left
    // empty.
    HMODULE kernel = GetModuleHandleW(L"Kernel32.dll");
    if (!kernel)
        return buffer;
    using GetModuleHandleExFn = BOOL (*)(DWORD, LPCWSTR, HMODULE*);
    auto getModuleHandleEx = reinterpret_cast<GetModuleHandleExFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetModuleHandleExW")));
    if (!getModuleHandleEx)
        return buffer;
    HMODULE self = nullptr;
    // FROM_ADDRESS takes the buffer pointer as an address inside the wanted module;
    // UNCHANGED_REFCOUNT takes no reference on the module, so none has to be released.
    if (!getModuleHandleEx(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(buffer), &self)) {
        return buffer;
    }
    if (GetModuleFileNameA(self, buffer, static_cast<DWORD>(size)) == 0) {
        buffer[0] = '\0';
        return buffer;
    }
    // Windows paths use backslashes; the platform's loader gives slashes.
    const char* name = buffer;
    // Keeps the text after the last separator; for example, C:\dir\lib.dll gives lib.dll.
    for (const char* p = buffer; *p; ++p) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    return name;
}

// Cuts a function signature down to the qualified name before its parameter list and copies it
// into out. For example, "void __cdecl Foo::bar<int>(int)" gives "Foo::bar<int>". A signature
// without a parameter list is returned unchanged, and a null signature gives "".
const char* qualifiedFunctionName(const char* signature, char* out, size_t size) {
    if (!signature || !out || size == 0)
        return signature ? signature : "";
    // The parameter list: the first '(' outside template arguments, skipping the
    // name of a call operator.
    const char* paren = nullptr;
    int depth = 0;
    for (const char* p = signature; *p; ++p) {
        if (*p == '<')
            ++depth;
        else if (*p == '>' && depth > 0)
            --depth;
        else if (*p == '(' && depth == 0) {
            // The parentheses of operator() are skipped, so "Foo::operator()(int)" is cut at the
            // second "(".
            if (p - signature >= 8 && std::strncmp(p - 8, "operator", 8) == 0 && p[1] == ')') {
                ++p;
                continue;
            }
            paren = p;
            break;
        }
    }
    if (!paren)
        return signature;
    const char* start = signature;
    depth = 0;
    // Walks back to the last space, '*' or '&' outside template brackets, which drops the return
    // type and calling convention.
    for (const char* p = paren; p > signature; --p) {
        char c = p[-1];
        if (c == '>')
            ++depth;
        else if (c == '<' && depth > 0)
            --depth;
        else if ((c == ' ' || c == '*' || c == '&') && depth == 0) {
            start = p;
            break;
        }
    }
    size_t n = static_cast<size_t>(paren - start);
    // Names longer than the output are truncated to size - 1 characters and still terminated.
    if (n >= size)
        n = size - 1;
    std::memcpy(out, start, n);
    out[n] = '\0';
    return out;
}

}  // namespace lumo::detail
