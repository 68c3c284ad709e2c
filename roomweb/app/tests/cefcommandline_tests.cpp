/*
 * Table-driven tests pin down how command-line keys are matched and how the CEF process readers,
 * component version text, module folder names and crash-report library path are derived. The key
 * table calls cefcmd::valueOf on a given string. The reader table first installs a whole process
 * command line with win32::testing::setCommandLine and then asks each LumoCefBrowserCreator
 * reader. The remaining tests loop over literal pairs or tuples and tag each failure with
 * SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "roomweb/core/cefcommandline.h"
#include "roomweb/app/crashreportbinding.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/core/componentversion.h"
#include "win32/testing.h"

namespace {

// One valueOf expectation; together the cases show that a key counts only at the line start or
// after a space outside quotes, is case-sensitive, and yields a value that runs to the next space
// and keeps its quotes.
struct KeyCase {
    const char* name;
    const char* line;
    const char* key;
    bool found;
    const char* value;
};

// clang-format off
const KeyCase kKeyCases[] = {
    {"AtTheStart", "--type=renderer -x", "--type=", true, "renderer"},
    {"AfterASpace", "prog.exe --type=gpu-process", "--type=", true, "gpu-process"},
    {"ValueRunsToTheEnd", "prog.exe -myuid 42", "-myuid ", true, "42"},
    {"EmptyValueAtTheEnd", "prog.exe --debugport=", "--debugport=", true, ""},
    {"Absent", "prog.exe -myuid 42", "-myimid ", false, ""},
    {"InsideAnotherArgument", "prog.exe --url=http://x/?a=1--type=renderer", "--type=", false, ""},
    {"InsideAQuotedPath", "\"C:\\My --type=x\\prog.exe\" -a", "--type=", false, ""},
    {"AfterAQuotedPath", "\"C:\\My dir\\prog.exe\" --type=utility", "--type=", true, "utility"},
    {"CaseCounts", "prog.exe --TYPE=renderer", "--type=", false, ""},
    {"SecondOccurrenceAtArgumentStart", "prog.exe -x--type=a --type=b", "--type=", true, "b"},
    {"QuotedValueKeepsItsQuotes", "c.exe -component \"com.lumo.quarn2\" -x", "-component ", true, "\"com.lumo.quarn2\""},
};
// clang-format on

class CommandLineKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CommandLineKeys, FindsKeysOnlyWhereArgumentsStart) {
    const KeyCase& c = GetParam();
    // Starting the flag at the opposite of the expected result makes the check fail if valueOf
    // never sets it.
    bool found = !c.found;
    const QString value =
        cefcmd::valueOf(QString::fromUtf8(c.line), QString::fromUtf8(c.key), &found);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(value.toStdString(), c.value);
}

// Case names become test names, so they must stay identifiers, e.g.
// FindsKeysOnlyWhereArgumentsStart/SecondOccurrenceAtArgumentStart.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// No --type= argument means the browser process with an empty suffix. The Renderer case uses the
// largest 64-bit uid, so -myuid must be read unsigned at full width, and an absent one gives 0.
struct ReaderCase {
    const char* name;
    const wchar_t* line;
    bool browserProcess;
    const char* suffix;
    const char* debugPort;
    const char* performMonitorId;
    quint64 uid;
};

// clang-format off
const ReaderCase kReaderCases[] = {
    {"ClientProcess", L"lumo.exe -component \"com.lumo.quarn2\" --debugport=9222", true, "", "--debugport=9222", "", 0},
    {"Renderer", L"lumowebrenderer.exe --type=renderer -myuid 18446744073709551615", false, "_renderer", "", "", 18446744073709551615ull},
    {"MonitorId", L"vuzuviveduze.exe -performmonitorid 77a -myuid 5", true, "", "", "77a", 5},
    {"TypeInsideAUrl", L"lumo.exe https://x/?--type=renderer", true, "", "", "", 0},
};
// clang-format on

using CommandLineReaders = ::testing::TestWithParam<ReaderCase>;

TEST_P(CommandLineReaders, ReadTheProcessCommandLine) {
    const ReaderCase& c = GetParam();
    win32::testing::setCommandLine(c.line);
    EXPECT_EQ(LumoCefBrowserCreator::isBrowserProcess(), c.browserProcess);
    EXPECT_EQ(LumoCefBrowserCreator::getCefProcessTypeSuffix().toStdString(), c.suffix);
    EXPECT_EQ(LumoCefBrowserCreator::getDebugPortArg().toStdString(), c.debugPort);
    EXPECT_EQ(LumoCefBrowserCreator::getPerformMonitorId().toStdString(), c.performMonitorId);
    EXPECT_EQ(LumoCefBrowserCreator::getMyUid(), c.uid) << "no client uid in this program";
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineReaders, ::testing::ValuesIn(kReaderCases),
                         [](const ::testing::TestParamInfo<ReaderCase>& info) {
                             return std::string(info.param.name);
                         });

// The expected texts split values below 2100000000 into dotted parts: 2099999999 = 0x7D2B74FF
// gives its high 16 bits 32043, then 0x74 = 116, 0xFF = 255 and a fixed 0. From 2100000000 up, the
// number prints plainly.
TEST(ComponentVersion, DottedBelowTheSplitPlainFromIt) {
    // clang-format off
    const std::pair<quint32, const char*> cases[] = {
        {131330, "2.1.2.0"},
        {0, "0.0.0.0"},
        {2099999999, "32043.116.255.0"},
        {2100000000, "2100000000"},
        {2147483648u, "2147483648"},
        {4294967295u, "4294967295"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(quarnVersionText(c.first).toStdString(), c.second);
    }
}

// The folder is the last directory of the module path, with either slash accepted and "0" for a
// bare file name; moduleFolderNumber must parse 2147483650, past the signed 32-bit limit.
TEST(ComponentVersion, FolderOfTheModule) {
    const auto module = reinterpret_cast<HMODULE>(uintptr_t(0x7100));
    // clang-format off
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\L\\com.lumo.quarn2\\131330\\roomweb.dll", "131330"},
        {"/opt/lumo/2147483650/libroomweb.so", "2147483650"},
        {"C:\\L/mixed\\4/x.dll", "4"},
        {"roomweb.dll", "0"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        win32::testing::overrideModuleFileName(module, c.first);
        EXPECT_EQ(moduleFolderName(module).toStdString(), c.second);
    }
    win32::testing::overrideModuleFileName(module, "/opt/lumo/2147483650/libroomweb.so");
    EXPECT_EQ(moduleFolderNumber(module), 2147483650u);
}

// A path already ending in CrashReport.dll, in any letter case, is kept, while other absolute
// folders get \crashreport.dll appended, even one ending in mycrashreport.dll. An empty folder
// falls back to the program's folder, and relative names and this 353-character path give an empty
// result.
TEST(CrashReportLibrary, LoadedOnlyByAFullPath) {
    const std::wstring program = L"/opt/lumo/lumo";
    // clang-format off
    const std::tuple<const char*, std::wstring, std::wstring> cases[] = {
        {"TheFolderNamesTheFile", L"C:\\lumo\\CrashReport.dll", L"C:\\lumo\\CrashReport.dll"},
        {"AFolder", L"C:\\lumo", L"C:\\lumo\\crashreport.dll"},
        {"AFileNameThatOnlyEndsAlike", L"C:\\lumo\\mycrashreport.dll", L"C:\\lumo\\mycrashreport.dll\\crashreport.dll"},
        {"NoFolderUsesTheProgramFolder", L"", L"/opt/lumo\\crashreport.dll"},
        {"ARelativeFolderIsRefused", L"lumo", L""},
        {"ABareNameIsRefused", L"crashreport.dll", L""},
        {"TooLongIsRefused", L"C:\\" + std::wstring(350, L'a'), L""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::get<0>(c));
        EXPECT_EQ(crashreport::libraryPath(std::get<1>(c), program), std::get<2>(c));
    }
    // The result is empty because neither argument supplies a folder to build on.
    EXPECT_EQ(crashreport::libraryPath(L"", L"lumo"), L"") << "a program without a folder";
}

}  // namespace
