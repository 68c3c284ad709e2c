#include <gtest/gtest.h>

#include <windows.h>

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zelkaswitch/switcher.h"
#include "win32/testing.h"

namespace fs = std::filesystem;
namespace zs = zelkaswitch;
namespace wt = win32::testing;

namespace {

// The expected texts are written readably here and converted independently of the tool.
std::string gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string in = utf8;
    std::string out(in.size() * 2, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t inLeft = in.size();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &src, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    EXPECT_NE(rc, static_cast<size_t>(-1)) << utf8;
    out.resize(out.size() - outLeft);
    return out;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::string windowsForm(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The batch lines as first written for the tool, before the changes below.
std::vector<std::string> originalBatchLines() {
    std::string padding;
    for (int i = 0; i < 129; ++i)
        padding += "%%a ";
    return {padding,
            "cls",
            "@ECHO OFF&(TITLE 请稍后)&(PUSHD \"%~DP0\")&(REG QUERY \"HKU\\S-1-5-19\">NUL 2>&1)||(",
            "powershell -Command \"Start-Process '%~sdpnx0' -Verb RunAs\"&&EXIT)",
            "cls&echo.&echo    请稍后...",
            "taskkill /f /im Qel* >NUL 2>NUL",
            "taskkill /f /im Lumo* /t >NUL 2>NUL",
            "taskkill /f /im adb.exe >NUL 2>NUL",
            "taskkill /f /im QuillTool* /t >NUL 2>NUL",
            "taskkill /f /im Vexpaint* /t >NUL 2>NUL",
            "taskkill /f /im zimdeck* /t >NUL 2>NUL",
            "taskkill /f /im hollowrun* /t >NUL 2>NUL",
            "taskkill /f /im TarnLumoUpdate.exe >NUL 2>NUL",
            "del /f /s /q %0 "};
}

std::string batchOf(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += gbk(line) + "\r\n";
    return bytes;
}

std::string expectedBatch() {
    std::vector<std::string> lines = originalBatchLines();
    // Waits for the elevated copy, so that the batch's end means the processes are gone.
    lines[3] = "powershell -Command \"Start-Process '%~sdpnx0' -Verb RunAs -Wait\"&&EXIT)";
    // Deletes only itself: no recursion into subfolders, the full path kept in one piece.
    lines[13] = "del /f /q \"%~f0\" ";
    return batchOf(lines);
}

TEST(ZelkaswitchBatch, BytesAreTheOriginalWithTheTwoSafeLines) {
    EXPECT_EQ(batchOf(originalBatchLines()).size(), 1036u);
    const std::string batch = zelkaswitch::batchContent();
    EXPECT_EQ(batch, expectedBatch());
    EXPECT_EQ(batch.size(), 1036u + 6u + 1u);
    EXPECT_EQ(batch.substr(0, 4), "%%a ");
    EXPECT_NE(batch.find("\xC7\xEB\xC9\xD4\xBA\xF3"), std::string::npos);  // 请稍后 in GBK
}

enum Box { M1, M2, M3, M4, M5 };

struct BoxText {
    const char* caption;
    const char* text;
    UINT type;
};

// clang-format off
const BoxText kBoxes[] = {
    {"警告", "未找到Lumo语音根目录，请吧本程序放在Lumo语音的根目录下运行", 0x10040},
    {"询问", "Zelka 为禁用，是否禁用Zelka，选择是禁用，选择否退出本程序", 0x10044},
    {"询问", "Zelka已禁用，是否启用Zelka，选择是启用，选择否退出本程序", 0x10044},
    {"恭喜", "Zelka禁用成功", 0x10040},
    {"恭喜", "Zelka恢复成功", 0x10040},
};
// clang-format on

const char kDll[] = "9.33.0.0/components/com.lumo.quarn2/131330/roomweb.dll";
const char kDat[] = "9.33.0.0/components/com.lumo.quarn2/131330/roomweb.dat";

// A client installation in the current folder and the tool in another folder, whose name
// has a blank. The batch runs as a fake process that the test ends after a while.
class ZelkaswitchRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zelkaswitch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_install = m_root / "Lumo install";
        m_tool = m_root / "tool folder";
        fs::create_directories(m_install);
        fs::create_directories(m_tool);
        m_previousFolder = fs::current_path();
        fs::current_path(m_install);
        wt::overrideModuleFileName(nullptr, windowsForm((m_tool / "zelkaswitch.exe").string()));
        wt::setFakeProcesses(true);
        wt::setProcessStartHook([this](const wt::StartedProcess& p) { onBatchStarted(p); });
    }

    void TearDown() override {
        if (m_ender.joinable())
            m_ender.join();
        fs::current_path(m_previousFolder);
        fs::remove_all(m_root);
    }

    // Ends the batch later, from another thread, noting what it found on its way.
    void onBatchStarted(const wt::StartedProcess& p) {
        m_batchAtStart = readFile(m_tool / "jc.cmd");
        m_ender = std::thread([this, pid = p.processId] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            m_dllAtEnd = fs::exists(m_install / kDll);
            m_datAtEnd = fs::exists(m_install / kDat);
            wt::endFakeProcess(pid, 0);
        });
    }

    void install(bool client, bool dll, bool dat) {
        if (client)
            writeFile(m_install / "9.33.0.0/Lumo.exe", "exe");
        if (dll)
            writeFile(m_install / kDll, "dll");
        if (dat)
            writeFile(m_install / kDat, "dat");
    }

    void expectBoxes(const std::vector<Box>& expected) {
        auto shown = wt::shownMessageBoxes();
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            const BoxText& b = kBoxes[expected[i]];
            EXPECT_EQ(shown[i].owner, nullptr);
            EXPECT_EQ(shown[i].caption, gbk(b.caption)) << i;
            EXPECT_EQ(shown[i].text, gbk(b.text)) << i;
            EXPECT_EQ(shown[i].type, b.type) << i;
        }
    }

    fs::path m_root, m_install, m_tool, m_previousFolder;
    std::thread m_ender;
    std::string m_batchAtStart;
    bool m_dllAtEnd = false;
    bool m_datAtEnd = false;
};

// One start of the tool per row, each in a fresh installation and tool folder.
struct StartRow {
    const char* name;
    bool client, dll, dat;  // what is installed before the start
    int answer;             // 0: none queued (boxes answer their default)
    std::vector<Box> boxes;
    bool dllAfter, datAfter;
    bool batchRuns;
    int exitCode;
};

// clang-format off
const StartRow kStartRows[] = {
    // name           client dll    dat    answer boxes     dll    dat    batch  exit code
    //                (installed)                          (afterwards)
    {"NoClient",      false, true,  false, IDYES, {M1},     true,  false, false, zs::kNotInstalled},
    {"EnabledYes",    true,  true,  false, IDYES, {M2, M4}, false, true,  true,  zs::kSwitched},
    {"EnabledNo",     true,  true,  false, IDNO,  {M2},     true,  false, false, zs::kUnchanged},
    {"EnabledClosed", true,  true,  false, 0,     {M2},     true,  false, false, zs::kUnchanged},
    {"DisabledYes",   true,  false, true,  IDYES, {M3, M5}, true,  false, true,  zs::kSwitched},
    {"DisabledNo",    true,  false, true,  IDNO,  {M3},     false, true,  false, zs::kUnchanged},
    // The rename fails on the existing target: no success message, and M3 is not asked.
    {"BothYes",       true,  true,  true,  IDYES, {M2},     true,  true,  true,  zs::kSwitchFailed},
    {"BothNo",        true,  true,  true,  IDNO,  {M2},     true,  true,  false, zs::kUnchanged},
    {"Neither",       true,  false, false, IDYES, {},       false, false, false, zs::kUnchanged},
};
// clang-format on

class ZelkaswitchStart : public ZelkaswitchRun, public ::testing::WithParamInterface<StartRow> {};

TEST_P(ZelkaswitchStart, EveryBranchOfTheStart) {
    const StartRow& row = GetParam();
    install(row.client, row.dll, row.dat);
    if (row.answer)
        wt::queueMessageBoxAnswer(row.answer);

    EXPECT_EQ(zelkaswitch::run(), row.exitCode);

    expectBoxes(row.boxes);
    EXPECT_EQ(fs::exists(m_install / kDll), row.dllAfter);
    EXPECT_EQ(fs::exists(m_install / kDat), row.datAfter);
    auto started = wt::startedProcesses();
    ASSERT_EQ(started.size(), row.batchRuns ? 1u : 0u);
    if (!row.batchRuns) {
        EXPECT_FALSE(fs::exists(m_tool / "jc.cmd"));
        return;
    }
    // The batch, written beside the tool and not in the current folder, is complete when it
    // starts; its quoted path is the whole command line.
    EXPECT_EQ(m_batchAtStart, expectedBatch());
    EXPECT_FALSE(fs::exists(m_install / "jc.cmd"));
    EXPECT_EQ(started[0].application, "");
    EXPECT_EQ(started[0].commandLine, '"' + windowsForm((m_tool / "jc.cmd").string()) + '"');
    // Nothing was renamed before the batch ended.
    EXPECT_EQ(m_dllAtEnd, row.dll);
    EXPECT_EQ(m_datAtEnd, row.dat);
}

INSTANTIATE_TEST_SUITE_P(Rows, ZelkaswitchStart, ::testing::ValuesIn(kStartRows),
                         [](const ::testing::TestParamInfo<StartRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ZelkaswitchRun, LibraryHeldByARunningClientIsNotReportedSwitched) {
    install(true, true, false);
    HANDLE held = CreateFileA((m_install / kDll).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    wt::queueMessageBoxAnswer(IDYES);
    EXPECT_EQ(zelkaswitch::run(), zelkaswitch::kSwitchFailed);
    expectBoxes({M2});
    EXPECT_TRUE(fs::exists(m_install / kDll));
    EXPECT_FALSE(fs::exists(m_install / kDat));
    CloseHandle(held);
}

TEST_F(ZelkaswitchRun, ReplacesAnOlderLongerBatch) {
    install(true, true, false);
    writeFile(m_tool / "jc.cmd", std::string(5000, 'x'));
    wt::queueMessageBoxAnswer(IDYES);
    EXPECT_EQ(zelkaswitch::run(), zelkaswitch::kSwitched);
    EXPECT_EQ(readFile(m_tool / "jc.cmd"), expectedBatch());
}

}  // namespace
