/*
 * Exercises the root object's feedBack, which starts feedback.exe from the library's folder with
 * the given file names and content on its command line. The fake process layer records processes
 * instead of starting them, except in the last test. The log folder is fixed so that absolute
 * names can be checked against it. The cases cover which names pass and which are refused with a
 * log line, how the test-mode flag is read from the test configuration, the command line's length
 * limit, a missing program and a real run.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <QTemporaryDir>

#include "kzutility/testing.h"
#include "roomweb/pages/tests/rootfixture.h"
#include "win32/testing.h"

namespace ct = client::testing;

namespace {

// The client's log folder; processes are recorded, not started.
class Feedback : public RootTest {
protected:
    // Both are set before any case runs, because the log folder is the only place an absolute name
    // may point.
    Feedback() {
        win32::testing::setFakeProcesses(true);
        kzutility::testing::setLogPath(L"C:\\Users\\u\\AppData\\lumo\\log");
    }

    // Replaces the test configuration on each call; only the value 1 gives TestHttps=1, as the
    // rows with 2 and with an empty value show.
    void setTestHttps(const QString& value) {
        auto config = ct::make<ct::TestConfig>();
        config->values["TestHttps"] = value;
        ct::setServiceInterface<ILumoTestConfig>("com.lumo.commonservice", config);
    }
    // The command lines of the programs started, with their program's file name.
    static std::vector<std::string> started() {
        std::vector<std::string> out;
        for (const auto& p : win32::testing::startedProcesses()) {
            // With no separator find_last_of gives npos, and npos plus one wraps to 0, so the
            // whole name is kept.
            const size_t cut = p.application.find_last_of("/\\");
            out.push_back(p.application.substr(cut + 1) + ":" + p.commandLine);
        }
        return out;
    }
};

struct FeedbackCase {
    const char* name;
    QStringList fileNames;
    QString content;
    QString testHttps;
    // The command line of feedback.exe, or "" when nothing starts.
    std::string commandLine;
    // A log line that says why nothing started.
    const char* refusal;
};

// Names are joined by commas into one quoted argument, and the content is base64 encoded, so 'abc'
// becomes YWJj. A name holding commas is split and each part checked, and placeholders such as %1
// pass literally. A trailing backslash is doubled so it does not escape the closing quote.
// Relative climbs, drive-relative names and paths outside the log folder are refused, as are
// quotes, line breaks and zero characters in a name.
TEST_F(Feedback, StartsTheProgramBesideTheLibraryWithLogFilesOnly) {
    const QString logFile = "C:\\Users\\u\\AppData\\lumo\\log\\2024-05-01.log";
    // clang-format off
    const FeedbackCase cases[] = {
        {"plain names",             {"a.log", "b.dmp"}, "abc", "",  R"(  "a.log,b.dmp" "YWJj" "TestHttps=0" )", nullptr},
        {"in test mode",            {"a.log"},          "abc", "1", R"(  "a.log" "YWJj" "TestHttps=1" )", nullptr},
        {"test mode is only 1",     {"a.log"},          "",    "2", R"(  "a.log" "" "TestHttps=0" )", nullptr},
        {"content in the code page", {"a.log"},         "中文", "",  R"(  "a.log" "1tDOxA==" "TestHttps=0" )", nullptr},
        {"a file of the log folder", {logFile},         "",    "",  R"(  "C:\Users\u\AppData\lumo\log\2024-05-01.log" "" "TestHttps=0" )", nullptr},
        {"a file elsewhere",        {"a.log", "C:\\Users\\u\\secret.txt"}, "", "", "", "feedBack refused, not a log file: C:\\Users\\u\\secret.txt"},
        {"climbing out of the logs", {"C:\\Users\\u\\AppData\\lumo\\log\\..\\..\\secret.txt"}, "", "", "", "not a log file"},
        {"a relative path",         {"..\\secret.txt"}, "",    "",  "", "not a log file"},
        {"a drive's own folder",    {"C:secret.txt"},   "",    "",  "", "not a log file"},
        {"a quote in a name",       {"a\" \"b.log"},    "",    "",  "", "feedBack refused, a quote or line break in: "},
        {"a line break in a name",  {"a\nb.log"},       "",    "",  "", "a quote or line break"},
        {"place markers in a name", {"a%1.log", "%2%3"}, "abc", "", R"(  "a%1.log,%2%3" "YWJj" "TestHttps=0" )", nullptr},
        {"a zero in a name",        {QString("a.log") + QChar(0) + "b"}, "", "", "", "feedBack refused, a zero in: "},
        {"plain names in one",      {"a.log,b.dmp"},    "",    "",  R"(  "a.log,b.dmp" "" "TestHttps=0" )", nullptr},
        {"a file elsewhere behind a comma", {logFile + ",C:\\Users\\u\\secret.txt"}, "", "", "", "not a log file"},
        {"a backslash before the closing quote", {"a.log", "C:\\Users\\u\\AppData\\lumo\\log\\"}, "", "", R"(  "a.log,C:\Users\u\AppData\lumo\log\\" "" "TestHttps=0" )", nullptr},
    };
    // clang-format on
    for (const FeedbackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so the started list and the refusal check see only this case.
        win32::testing::clearStartedProcesses();
        kzbase::testing::clearLog();
        setTestHttps(c.testHttps);
        // Called through the meta-object by name, the way a page reaches an invokable method.
        QMetaObject::invokeMethod(root.get(), "feedBack", Q_ARG(QStringList, c.fileNames),
                                  Q_ARG(QString, c.content));
        if (c.commandLine.empty()) {
            EXPECT_TRUE(started().empty());
            EXPECT_TRUE(log.contains(c.refusal));
        } else {
            EXPECT_EQ(started(), std::vector<std::string>{"feedback.exe:" + c.commandLine});
        }
    }
}

// Two blanks, three quoted arguments of which the names are the first, and a blank:
// 22 characters beside the names.
TEST_F(Feedback, ACommandLineOverTheBufferIsRefused) {
    // 3025 name characters plus the 22 others make 3047, the longest line accepted; one more
    // character gives 3048, which is refused.
    root->feedBack({QString(3025, QLatin1Char('a'))}, QString());
    ASSERT_EQ(started().size(), 1u);
    EXPECT_EQ(started()[0].size(), std::string("feedback.exe:").size() + 3047);

    win32::testing::clearStartedProcesses();
    root->feedBack({QString(3026, QLatin1Char('a'))}, QString());
    EXPECT_TRUE(started().empty());
    EXPECT_TRUE(log.contains("feedBack refused, the command line has 3048 characters"));
}

TEST_F(Feedback, NothingStartsWithoutTheProgram) {
    QTemporaryDir elsewhere;
    static const char anchor = 0;
    // Points the file name of the module holding this code into an empty temporary folder, so no
    // feedback.exe is found beside it.
    win32::testing::overrideModuleFileName(win32::testing::moduleOf(&anchor),
                                           (elsewhere.path() + "/libroomweb.so").toStdString());
    root->feedBack({"a.log"}, "abc");
    EXPECT_TRUE(started().empty());
}

// The real program beside the tests, started hidden with the line as its arguments. The
// root closes its handles at once, so the test opens its own as the program starts.
TEST_F(Feedback, TheStandInProgramRuns) {
    win32::testing::setFakeProcesses(false);
    HANDLE process = nullptr;
    // The hook runs as the process starts, before the root closes its handles, so the test holds a
    // handle that outlives them.
    win32::testing::setProcessStartHook([&](const win32::testing::StartedProcess& started) {
        process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, started.processId);
    });
    root->feedBack({"a.log"}, "abc");
    const auto processes = win32::testing::startedProcesses();
    ASSERT_EQ(processes.size(), 1u);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    // Starts at STILL_ACTIVE so that a failed query cannot pass as exit code 0.
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, 0u);
    CloseHandle(process);
}

}  // namespace
