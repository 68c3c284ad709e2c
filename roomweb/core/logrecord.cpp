#include "roomweb/core/logrecord.h"

#include <windows.h>

#include <QString>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "roomweb/core/clienttext.h"

namespace {

// A text never grows past this many units; longer appends are dropped.
constexpr uint64_t kMaxUnits = 1ull << 28;

char g_moduleFileBuffer[512];
const char* const g_moduleFileName =
    lumo::detail::computeModuleFileName(g_moduleFileBuffer, sizeof g_moduleFileBuffer);

// What the client code page makes of each two-byte sequence (lead byte 0x81 to 0xFE, any
// trail byte), read from the codec once, so that narrow text is decoded straight into a
// record. kUnknown marks a sequence whose answer is not one character (invalid or
// unmapped sequences, the first half of a four-byte form): text holding one goes through
// the codec, as does all non-ASCII text when the codec does not keep ASCII as it is.
struct CodePageTable {
    static constexpr char16_t kUnknown = 0xFFFF;
    static constexpr unsigned kFirstLead = 0x81;
    static constexpr unsigned kLastLead = 0xFE;

    bool asciiKept = false;
    char16_t pairs[kLastLead - kFirstLead + 1][256];
};

bool isDecodedCharacter(QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x80 && !c.isSurrogate() && u != 0xFFFD && u != CodePageTable::kUnknown;
}

// One decode per lead byte; a row whose answer is not one character per sequence is
// asked again sequence by sequence.
const CodePageTable* buildCodePageTable() {
    auto* table = new CodePageTable;  // lives as long as the process
    char ascii[0x80];
    for (int i = 0; i < 0x80; ++i)
        ascii[i] = static_cast<char>(i);
    const QString asciiText = lumo::fromClientText(ascii, int(sizeof ascii));
    table->asciiKept = asciiText.size() == 0x80;
    for (int i = 0; table->asciiKept && i < 0x80; ++i)
        table->asciiKept = asciiText[i].unicode() == i;

    for (unsigned lead = CodePageTable::kFirstLead; lead <= CodePageTable::kLastLead; ++lead) {
        char16_t* row = table->pairs[lead - CodePageTable::kFirstLead];
        std::fill(row, row + 256, CodePageTable::kUnknown);
        unsigned char trails[256];
        char bytes[512];
        int count = 0;
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            trails[count] = static_cast<unsigned char>(trail);
            bytes[2 * count] = static_cast<char>(lead);
            bytes[2 * count + 1] = static_cast<char>(trail);
            ++count;
        }
        const QString decoded = lumo::fromClientText(bytes, 2 * count);
        const bool onePerSequence = decoded.size() == count &&
                                    std::all_of(decoded.begin(), decoded.end(), isDecodedCharacter);
        for (int i = 0; i < count; ++i) {
            if (onePerSequence) {
                row[trails[i]] = decoded[i].unicode();
                continue;
            }
            const QString one = lumo::fromClientText(bytes + 2 * i, 2);
            if (one.size() == 1 && isDecodedCharacter(one[0]))
                row[trails[i]] = one[0].unicode();
        }
    }
    return table;
}

const CodePageTable& codePageTable() {
    static const CodePageTable* const table = buildCodePageTable();
    return *table;
}

// Decodes client narrow text with the table, writing the units to `out` when given (a
// converted text never has more units than bytes). Returns the number of units, or -1
// when the text holds a sequence that only the codec can answer.
template <bool kWrite>
ptrdiff_t decodeClientText(const unsigned char* in, size_t n, char16_t* out) {
    const CodePageTable* table = nullptr;
    ptrdiff_t units = 0;
    size_t i = 0;
    while (i < n) {
        const unsigned char b = in[i];
        if (b < 0x80) {
            if (kWrite)
                out[units] = b;
            ++units;
            ++i;
            continue;
        }
        if (!table) {
            table = &codePageTable();
            if (!table->asciiKept)
                return -1;
        }
        if (b < CodePageTable::kFirstLead || b > CodePageTable::kLastLead || i + 1 == n)
            return -1;
        const char16_t u = table->pairs[b - CodePageTable::kFirstLead][in[i + 1]];
        if (u == CodePageTable::kUnknown)
            return -1;
        if (kWrite)
            out[units] = u;
        ++units;
        i += 2;
    }
    return units;
}

}  // namespace

LogExport* lumo::detail::g_moduleLog = nullptr;

void LogRecord::flushText() {
    if (m_owner) {
        if (m_owner->isLevelEnabled(m_level))
            writeToOwner();
    } else {
        writeToDefaultLog();
    }
    if (m_text != m_inline)
        delete[] m_text;
}

void LogRecord::writeToOwner() {
    char function[256];
    m_owner->write(m_level, m_tag, m_file, m_line,
                   lumo::detail::qualifiedFunctionName(m_function, function, sizeof function),
                   text(), moduleFileName());
}

void LogRecord::writeToDefaultLog() {
    char function[256];
    DoLog2(m_level, m_tag, m_file, m_line,
           lumo::detail::qualifiedFunctionName(m_function, function, sizeof function), text(),
           moduleFileName());
}

char16_t* LogRecord::reserve(size_t n) {
    if (uint64_t(m_length) + n <= m_capacity)
        return m_text + m_length;
    const uint64_t need = uint64_t(m_length) + n + 1;
    if (need > kMaxUnits)
        return nullptr;
    uint64_t size = kInlineUnits;
    while (size < need)
        size *= 2;
    auto* grown = new (std::nothrow) char16_t[size];
    if (!grown)
        return nullptr;
    std::memcpy(grown, m_text, m_length * sizeof(char16_t));
    grown[m_length] = 0;
    if (m_text != m_inline)
        delete[] m_text;
    m_text = grown;
    m_capacity = static_cast<uint32_t>(size - 1);
    return m_text + m_length;
}

void LogRecord::appendUtf16(const char16_t* units, size_t n) {
    if (!units || n == 0)
        return;
    char16_t* room = reserve(n);
    if (!room)
        return;
    std::memcpy(room, units, n * sizeof(char16_t));
    m_length += static_cast<uint32_t>(n);
    terminate();
}

void LogRecord::appendUtf16Z(const char16_t* units) {
    appendUtf16(units, std::char_traits<char16_t>::length(units));
}

// The string's own units: utf16() would copy a string that does not own its text.
void LogRecord::appendQString(const QString& text) {
    appendUtf16(reinterpret_cast<const char16_t*>(text.constData()),
                static_cast<size_t>(text.size()));
}

// Wide texts are UTF-32 on this platform: units beyond the basic plane become pairs.
void LogRecord::appendWide(const wchar_t* units, size_t n) {
    if (!units || n == 0)
        return;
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
            c -= 0x10000;
            *room++ = static_cast<char16_t>(0xD800 + (c >> 10));
            *room++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            *room++ = static_cast<char16_t>(c);
        }
    }
    m_length = static_cast<uint32_t>(room - m_text);
    terminate();
}

void LogRecord::appendWideZ(const wchar_t* units) {
    appendWide(units, std::wcslen(units));
}

void LogRecord::appendAscii(const char* chars, size_t n) {
    char16_t* room = reserve(n);
    if (!room)
        return;
    for (size_t i = 0; i < n; ++i)
        room[i] = static_cast<unsigned char>(chars[i]);
    m_length += static_cast<uint32_t>(n);
    terminate();
}

// Text in the client code page is decoded straight into the record. When the bytes fit
// the room that is left, they are decoded into it at once; otherwise they are counted
// first, so that the buffer grows by the units the text needs.
void LogRecord::appendNarrow(const char* bytes, size_t n) {
    if (!bytes || n == 0)
        return;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    char16_t* room;
    if (n <= m_capacity - m_length) {
        room = m_text + m_length;
    } else {
        const ptrdiff_t units = decodeClientText<false>(in, n, nullptr);
        if (units < 0) {
            appendNarrowByCodec(bytes, n);
            return;
        }
        room = reserve(static_cast<size_t>(units));
        if (!room)
            return;
    }
    const ptrdiff_t units = decodeClientText<true>(in, n, room);
    if (units < 0) {
        terminate();  // the partial decode may have overwritten the terminator
        appendNarrowByCodec(bytes, n);
        return;
    }
    m_length += static_cast<uint32_t>(units);
    terminate();
}

void LogRecord::appendNarrowZ(const char* bytes) {
    appendNarrow(bytes, std::strlen(bytes));
}

// Sequences the table does not know; the codec's answer may hold fewer units than bytes,
// and a text of more than twice the unit limit can never fit.
void LogRecord::appendNarrowByCodec(const char* bytes, size_t n) {
    if (n > 2 * kMaxUnits)
        return;
    const QString decoded = lumo::fromClientText(bytes, static_cast<int>(n));
    appendQString(decoded);
}

void LogRecord::appendSigned(long long value) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf - 1, value);
    if (result.ec == std::errc())
        appendAscii(buf, static_cast<size_t>(result.ptr - buf));
}

void LogRecord::appendUnsigned(unsigned long long value) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf - 1, value);
    if (result.ec == std::errc())
        appendAscii(buf, static_cast<size_t>(result.ptr - buf));
}

// Six decimals; a number whose text does not fit the 32-unit room appends nothing.
void LogRecord::appendDouble(double value) {
    char buf[32];
    auto result = std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::fixed, 6);
    if (result.ec == std::errc())
        appendAscii(buf, static_cast<size_t>(result.ptr - buf));
}

void LogRecord::appendBool(bool value) {
    appendAscii(value ? "true" : "false", value ? 4 : 5);
}

// "0x" and at least eight upper-case hexadecimal digits.
void LogRecord::appendPointer(const void* pointer) {
    char digits[2 * sizeof(uintptr_t)];
    auto result =
        std::to_chars(digits, digits + sizeof digits, reinterpret_cast<uintptr_t>(pointer), 16);
    const size_t n = static_cast<size_t>(result.ptr - digits);
    char buf[32] = {'0', 'x'};
    size_t at = 2;
    for (size_t pad = n; pad < 8; ++pad)
        buf[at++] = '0';
    for (size_t i = 0; i < n; ++i) {
        char c = digits[i];
        buf[at++] = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    appendAscii(buf, at);
}

void setModuleLog(LogExport* log) {
    if (!lumo::detail::g_moduleLog)
        lumo::detail::g_moduleLog = log;
}

const char* moduleFileName() {
    return g_moduleFileName ? g_moduleFileName : "";
}

namespace lumo::detail {

const char* computeModuleFileName(char* buffer, size_t size) {
    if (!buffer || size == 0)
        return "";
    buffer[0] = '\0';
    HMODULE kernel = GetModuleHandleW(L"Kernel32.dll");
    if (!kernel)
        return buffer;
    using GetModuleHandleExFn = BOOL (*)(DWORD, LPCWSTR, HMODULE*);
    auto getModuleHandleEx = reinterpret_cast<GetModuleHandleExFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetModuleHandleExW")));
    if (!getModuleHandleEx)
        return buffer;
    HMODULE self = nullptr;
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
    for (const char* p = buffer; *p; ++p) {
        if (*p == '\\' || *p == '/')
            name = p + 1;
    }
    return name;
}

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
    if (n >= size)
        n = size - 1;
    std::memcpy(out, start, n);
    out[n] = '\0';
    return out;
}

}  // namespace lumo::detail
