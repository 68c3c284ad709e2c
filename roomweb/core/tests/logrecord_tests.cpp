/*
 * Tests LogRecord, which collects one log line as UTF-16 and writes it to its owner LogExport when
 * destroyed. The owner's level is asked at construction; if it is off then, every append is
 * skipped. It is asked again at flush; if it is off then, nothing is written. Appends convert
 * client code-page text, wide text, QString, numbers, booleans and pointers. The buffer offers 511
 * units inline, doubles as it fills and always ends in a zero. Also covered are signature-to-name
 * stripping, module names and first-wins module-log setup.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QString>
#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "kzbase/log.h"
#include "roomweb/core/clienttext.h"
#include "roomweb/core/logrecord.h"
#include "tests/support/logcapture.h"
#include "win32/testing.h"

namespace {

// A log object whose level answers and writes the test controls.
class FakeLog : public LogExport {
public:
    // enabled answers every level question and levelQueries counts them. The last* fields keep
    // what the most recent write passed.
    bool enabled = true;
    int levelQueries = 0;
    int writes = 0;
    std::u16string lastText;
    std::string lastFunction;
    std::string lastModule;

    void write(uint16_t, const char*, const char*, uint16_t, const char* function,
               const char16_t* text, const char* moduleName) override {
        ++writes;
        lastText = text;
        lastFunction = function;
        lastModule = moduleName;
    }
    bool isLevelEnabled(uint16_t) override {
        ++levelQueries;
        return enabled;
    }
};

// Records made here name this file, line and "fn", and log to the given fake.
LogRecord makeRecord(FakeLog& log) {
    return LogRecord("test", 1, __FILE__, __LINE__, "fn", &log);
}

// Compared as UTF-8 so that failures print readable text.
std::string utf8(const std::u16string& s) {
    return QString::fromUtf16(s.data(), int(s.size())).toStdString();
}

struct AppendCase {
    const char* name;
    std::function<void(LogRecord&)> append;
    std::u16string expected;
};

// gtest prints the case by its name instead of dumping the lambda's bytes.
void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.name;
}

class LogRecordAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(LogRecordAppend, AppendsTheExpectedText) {
    FakeLog log;
    {
        LogRecord r("test", 1, __FILE__, __LINE__, "fn", &log);
        // Null pointers add nothing, and doubles get six decimals. 1e300 would need more than 300
        // digits, so it adds nothing at all. Pointers print as hex with at least eight digits.
        GetParam().append(r);
        // After any append, the unit at length() is zero.
        EXPECT_EQ(r.text()[r.length()], 0) << "text stays terminated";
    }
    // The text reaches the log only when r is destroyed at the end of the inner scope.
    EXPECT_EQ(utf8(log.lastText), utf8(GetParam().expected));
}

// clang-format off
const AppendCase kAppendCases[] = {
    {"NarrowLiteralWithoutTerminator", [](LogRecord& r) { r << "ab" << "cd"; }, u"abcd"},
    {"NullNarrowPointer", [](LogRecord& r) { r << "a" << static_cast<const char*>(nullptr) << "b"; }, u"ab"},
    {"StdString", [](LogRecord& r) { r << std::string("x=") << std::string(); }, u"x="},
    {"ClientCodePage", [](LogRecord& r) { r << "\xc4\xe3\xba\xc3!"; }, u"\u4f60\u597d!"},
    {"WideText", [](LogRecord& r) { r << L"w" << std::wstring(L"ide"); }, u"wide"},
    {"NullWidePointer", [](LogRecord& r) { r << static_cast<const wchar_t*>(nullptr); }, u""},
    {"WideBeyondBasicPlane", [](LogRecord& r) { r << L"\U0001F600"; }, u"\U0001F600"},
    {"QStringUnitsAsTheyAre", [](LogRecord& r) { r << QString::fromUtf8("\xe4\xb8\xad"); }, u"\u4e2d"},
    {"QStringWithoutTerminator", [](LogRecord& r) { static const QChar units[] = {u'a', u'b', u'c', u'd'}; r << QString::fromRawData(units, 3) << "|"; }, u"abc|"},
    {"Unsigned32", [](LogRecord& r) { r << 4294967295u; }, u"4294967295"},
    {"Signed32", [](LogRecord& r) { r << INT_MIN; }, u"-2147483648"},
    {"Unsigned64", [](LogRecord& r) { r << UINT64_MAX; }, u"18446744073709551615"},
    {"Signed64", [](LogRecord& r) { r << static_cast<long long>(INT64_MIN); }, u"-9223372036854775808"},
    {"ByteAsNumber", [](LogRecord& r) { r << static_cast<unsigned char>(200); }, u"200"},
    {"DoubleSixDecimals", [](LogRecord& r) { r << 1.5 << " " << -0.0000001; }, u"1.500000 -0.000000"},
    {"DoubleTooLongAppendsNothing", [](LogRecord& r) { r << "[" << 1e300 << "]"; }, u"[]"},
    {"Booleans", [](LogRecord& r) { r << true << "/" << false; }, u"true/false"},
    {"PointerEightDigitsAtLeast", [](LogRecord& r) { r << reinterpret_cast<const void*>(0x1abc); }, u"0x00001ABC"},
    {"KeyEqualsValue", [](LogRecord& r) { r << "sid=" << 42u << ", ok=" << true; }, u"sid=42, ok=true"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, LogRecordAppend, ::testing::ValuesIn(kAppendCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogRecord, GrowsByDoublingFrom512Units) {
    FakeLog log;
    LogRecord r = makeRecord(log);
    // 512 units with one kept for the terminator leave 511. 600 units need the next doubling, 1024
    // - 1 = 1023. 1600 units need 2047.
    EXPECT_EQ(r.capacity(), 511u);
    r << std::string(600, 'x');
    EXPECT_EQ(r.length(), 600u);
    EXPECT_EQ(r.capacity(), 1023u);
    EXPECT_EQ(r.text()[600], 0);
    r << std::string(1000, 'y');
    EXPECT_EQ(r.capacity(), 2047u);
    // Text from before each growth is kept in place.
    EXPECT_EQ(r.text()[1599], u'y');
    EXPECT_EQ(r.text()[599], u'x');
}

TEST(LogRecord, FullInlineBufferGrowsOnlyOnNonEmptyAppend) {
    FakeLog log;
    LogRecord r = makeRecord(log);
    r << std::string(511, 'a');
    EXPECT_EQ(r.capacity(), 511u);
    // Empty appends never grow a full buffer. One more unit does, doubling to 1023.
    r << "" << std::string();
    EXPECT_EQ(r.capacity(), 511u);
    r << "b";
    EXPECT_EQ(r.capacity(), 1023u);
    EXPECT_EQ(r.length(), 512u);
}

// Narrow text in the client code page comes out as the codec decodes it, whether the
// record decodes it itself or hands it to the codec.
TEST(LogRecord, CodePageTextMatchesTheCodecForEveryTwoByteSequence) {
    FakeLog log;
    // Every two-byte pair with a lead of 0x81–0xFE and a trail of 0x40–0xFE, skipping 0x7F, goes
    // into one record per lead.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        std::string row;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            row += static_cast<char>(lead);
            row += static_cast<char>(trail);
        }
        { makeRecord(log) << row; }
        const QString expected = lumo::fromClientText(row);
        ASSERT_EQ(utf8(log.lastText), expected.toStdString()) << "lead " << std::hex << lead;
    }
}

TEST(LogRecord, MalformedCodePageTextMatchesTheCodec) {
    // clang-format off
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"lead byte at the end", "ab\xc4"},
        {"single byte 0x80", "a\x80z"},
        {"single byte 0xFF", "\xff"},
        {"lead before a space", "\x81 x"},
        {"four-byte form", "\x81\x30\x81\x30!"},
        {"valid then invalid", "\xc4\xe3\xba\xc3\xff\xc4\xe3"},
        {"text with a zero byte", std::string("\xc4\xe3\0b", 4)},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLog log;
        LogRecord r = makeRecord(log);
        r << "pre " << c.bytes;
        // Malformed input still leaves the text terminated.
        EXPECT_EQ(r.text()[r.length()], 0) << "text stays terminated";
        const QString expected = QStringLiteral("pre ") + lumo::fromClientText(c.bytes);
        EXPECT_EQ(std::u16string(r.text(), r.length()), expected.toStdU16String());
    }
}

// Code-page text takes fewer units than bytes: a line that fits in units stays inline.
TEST(LogRecord, CodePageTextThatFitsInUnitsDoesNotGrow) {
    FakeLog log;
    LogRecord r = makeRecord(log);
    std::string text;
    for (int i = 0; i < 255; ++i)
        text += "\xc4\xe3";  // 510 bytes, 255 units
    // 256 + 255 = 511 units fits inline, although the bytes, 256 + 510, would not.
    r << std::string(256, 'a') << text;
    EXPECT_EQ(r.length(), 511u);
    EXPECT_EQ(r.capacity(), 511u);
    // 512 units are over 511, so the buffer doubles to 1023.
    r << "\xc4\xe3";
    EXPECT_EQ(r.length(), 512u);
    EXPECT_EQ(r.capacity(), 1023u);
    EXPECT_EQ(r.text()[511], u'\u4f60');
}

TEST(LogRecord, LevelSwitchedOffBeforeFlushWritesNothingAndFreesTheText) {
    FakeLog log;
    {
        LogRecord r = makeRecord(log);
        r << std::string(2000, 'x');
        EXPECT_EQ(r.capacity(), 2047u);
        log.enabled = false;
    }
    EXPECT_EQ(log.writes, 0);
    // The level was on at construction and off at flush, so the 2000 units held are dropped
    // unwritten.
    EXPECT_EQ(log.levelQueries, 2);
}

TEST(LogRecord, DisabledLevelSkipsAppendsAndWritesNothingThroughOwner) {
    FakeLog log;
    log.enabled = false;
    {
        LogRecord r = makeRecord(log);
        r << "ignored" << 5 << std::string(2000, 'x') << QString("q") << L"w" << u"u" << 1.5 << true
          << static_cast<const void*>(&r);
        EXPECT_EQ(r.length(), 0u);
        // Since appends are skipped, the buffer neither fills nor grows.
        EXPECT_EQ(r.capacity(), 511u);
        EXPECT_EQ(r.text()[0], 0);
    }
    EXPECT_EQ(log.writes, 0);
    EXPECT_EQ(log.levelQueries, 2) << "asked at construction and again at flush";
}

TEST(LogRecord, OwnerLevelIsAskedAgainAtFlush) {
    FakeLog log;
    log.enabled = false;
    {
        LogRecord r = makeRecord(log);
        r << "lost";
        log.enabled = true;
    }
    // Turning the level on after construction still gets a write at flush. The text appended while
    // it was off is lost, so the line is empty.
    EXPECT_EQ(log.writes, 1);
    EXPECT_EQ(utf8(log.lastText), "");
}

TEST(LogRecord, WithoutOwnerAlwaysWritesThroughDoLog2) {
    LogCapture capture;
    kzbase::testing::setLogLevelEnabled(1, false);
    { LUMO_LOG_NO_OWNER("test", 1) << "hidden"; }
    kzbase::testing::setLogLevelEnabled(1, true);
    { LUMO_LOG_NO_OWNER("test", 1) << "shown"; }
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].logName, "");
    EXPECT_EQ(lines[0].textUtf8(), "");
    EXPECT_EQ(lines[1].textUtf8(), "shown");
    EXPECT_EQ(lines[1].tag, "test");
    // moduleName is the file name of the module holding the logging code.
    EXPECT_EQ(lines[1].moduleName, moduleFileName());
}

TEST(LogRecord, WritesTheQualifiedFunctionNameAndModule) {
    FakeLog log;
    { LogRecord("t", 1, __FILE__, __LINE__, "void lumo::Foo::bar(int) const", &log) << "x"; }
    // The return type, parameters and trailing qualifiers are stripped, leaving the qualified
    // name.
    EXPECT_EQ(log.lastFunction, "lumo::Foo::bar");
    EXPECT_EQ(log.lastModule, moduleFileName());
}

TEST(LogRecord, QualifiedFunctionNames) {
    struct Case {
        const char* signature;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"initModuleLog", "initModuleLog"},
        {"com_service::throw_helper<1>::nullInterface", "com_service::throw_helper<1>::nullInterface"},
        {"quint64 lumo::myUid()", "lumo::myUid"},
        {"static void RoomwebApp::init(bool)", "RoomwebApp::init"},
        {"std::map<int, int> ns::f<std::pair<int, int> >(int)", "ns::f<std::pair<int, int> >"},
        {"bool Functor::operator()(int) const", "Functor::operator()"},
        {"const char* {anonymous}::helper(const char*)", "{anonymous}::helper"},
    };
    // clang-format on
    char buf[128];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        // Template arguments with spaces, operator() and {anonymous} are kept whole.
        EXPECT_STREQ(lumo::detail::qualifiedFunctionName(c.signature, buf, sizeof buf), c.expected);
    }
}

TEST(ModuleLog, FirstValueWins) {
    LogExport* first = GetLogInstance(L"lumocef.lg");
    setModuleLog(first);
    // Only the first setModuleLog call takes effect.
    setModuleLog(GetLogInstance(L"other.lg"));
    EXPECT_EQ(moduleLog(), first);
}

TEST(ModuleFileName, IsTheTextBehindTheLastSeparator) {
    static char buffer[512];
    // moduleOf gives the module holding the buffer, whose reported file name is then overridden.
    // Both separators count, and a path without one is returned whole.
    HMODULE self = win32::testing::moduleOf(buffer);
    struct Case {
        const char* path;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"C:\\a\\b\\roomweb.dll", "roomweb.dll"},
        {"roomweb.dll", "roomweb.dll"},
        {"/opt/lumo/libroomweb.so", "libroomweb.so"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        win32::testing::overrideModuleFileName(self, c.path);
        EXPECT_STREQ(lumo::detail::computeModuleFileName(buffer, sizeof buffer), c.expected);
    }
}

TEST(ModuleFileName, EmptyWithoutTheModuleHandleFunction) {
    static char buffer[512];
    win32::testing::hideExport("GetModuleHandleExW", true);
    // Without GetModuleHandleExW the module cannot be found, so the name is empty.
    EXPECT_STREQ(lumo::detail::computeModuleFileName(buffer, sizeof buffer), "");
}

TEST(ModuleFileName, NamesTheModuleThatHoldsTheLogger) {
    // The logger lives in the test executable, so its name is the one reported.
    EXPECT_STREQ(moduleFileName(), "roomweb_core_tests");
}

}  // namespace
