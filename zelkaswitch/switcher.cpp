#include "zelkaswitch/switcher.h"

#include <windows.h>

#include <vector>

namespace zelkaswitch {

namespace {

// Relative to the current folder, which is the client's installation folder.
const char kClientProgram[] = "9.33.0.0\\Lumo.exe";
const char kPluginEnabled[] = "9.33.0.0\\components\\com.lumo.quarn2\\131330\\roomweb.dll";
const char kPluginDisabled[] = "9.33.0.0\\components\\com.lumo.quarn2\\131330\\roomweb.dat";
const char kBatchName[] = "\\jc.cmd";

constexpr UINT kInform = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND;
constexpr UINT kAsk = MB_YESNO | MB_ICONINFORMATION | MB_SETFOREGROUND;

// The texts are GBK bytes, shown through the narrow API.
// 警告
const char kWarningCaption[] = "\xBE\xAF\xB8\xE6";
// 未找到Lumo语音根目录，请吧本程序放在Lumo语音的根目录下运行
const char kNotInstalledText[] =
    "\xCE\xB4\xD5\xD2\xB5\xBDLumo\xD3\xEF\xD2\xF4\xB8\xF9\xC4\xBF\xC2\xBC\xA3\xAC\xC7\xEB\xB0\xC9"
    "\xB1\xBE\xB3\xCC\xD0\xF2\xB7\xC5\xD4\xDALumo\xD3\xEF\xD2\xF4\xB5\xC4\xB8\xF9\xC4\xBF\xC2\xBC"
    "\xCF\xC2\xD4\xCB\xD0\xD0";
// 询问
const char kQuestionCaption[] = "\xD1\xAF\xCE\xCA";
// Zelka 为禁用，是否禁用Zelka，选择是禁用，选择否退出本程序
const char kAskDisableText[] =
    "Zelka \xCE\xAA\xBD\xFB\xD3\xC3\xA3\xAC\xCA\xC7\xB7\xF1\xBD\xFB\xD3\xC3Zelka\xA3\xAC\xD1\xA1"
    "\xD4\xF1\xCA\xC7\xBD\xFB\xD3\xC3\xA3\xAC\xD1\xA1\xD4\xF1\xB7\xF1\xCD\xCB\xB3\xF6\xB1\xBE\xB3"
    "\xCC\xD0\xF2";
// Zelka已禁用，是否启用Zelka，选择是启用，选择否退出本程序
const char kAskEnableText[] =
    "Zelka\xD2\xD1\xBD\xFB\xD3\xC3\xA3\xAC\xCA\xC7\xB7\xF1\xC6\xF4\xD3\xC3Zelka\xA3\xAC\xD1\xA1"
    "\xD4\xF1\xCA\xC7\xC6\xF4\xD3\xC3\xA3\xAC\xD1\xA1\xD4\xF1\xB7\xF1\xCD\xCB\xB3\xF6\xB1\xBE\xB3"
    "\xCC\xD0\xF2";
// 恭喜
const char kSuccessCaption[] = "\xB9\xA7\xCF\xB2";
// Zelka禁用成功
const char kDisabledText[] = "Zelka\xBD\xFB\xD3\xC3\xB3\xC9\xB9\xA6";
// Zelka恢复成功
const char kEnabledText[] = "Zelka\xBB\xD6\xB8\xB4\xB3\xC9\xB9\xA6";

// The batch asks for administrator rights and, without them, starts itself elevated and
// waits for that copy (-Wait), so that its own end means the client's processes are gone.
// Its last line deletes only the batch file itself, by its full path.
const char* const kBatchLines[] = {
    "cls",
    // @ECHO OFF&(TITLE 请稍后)&(PUSHD "%~DP0")&(REG QUERY "HKU\S-1-5-19">NUL 2>&1)||(
    "@ECHO OFF&(TITLE \xC7\xEB\xC9\xD4\xBA\xF3)&(PUSHD \"%~DP0\")&(REG QUERY "
    "\"HKU\\S-1-5-19\">NUL 2>&1)||(",
    "powershell -Command \"Start-Process '%~sdpnx0' -Verb RunAs -Wait\"&&EXIT)",
    // cls&echo.&echo    请稍后...
    "cls&echo.&echo    \xC7\xEB\xC9\xD4\xBA\xF3...",
    "taskkill /f /im Qel* >NUL 2>NUL",
    "taskkill /f /im Lumo* /t >NUL 2>NUL",
    "taskkill /f /im adb.exe >NUL 2>NUL",
    "taskkill /f /im QuillTool* /t >NUL 2>NUL",
    "taskkill /f /im Vexpaint* /t >NUL 2>NUL",
    "taskkill /f /im zimdeck* /t >NUL 2>NUL",
    "taskkill /f /im hollowrun* /t >NUL 2>NUL",
    "taskkill /f /im TarnLumoUpdate.exe >NUL 2>NUL",
    "del /f /q \"%~f0\" ",
};
constexpr int kBatchPadding = 129;  // repeats of "%%a " on the first line

bool exists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// "jc.cmd" in the folder of this program, wherever the current folder is.
std::string batchPath() {
    std::vector<char> module(32768);
    DWORD length = GetModuleFileNameA(nullptr, module.data(), static_cast<DWORD>(module.size()));
    std::string path(module.data(), length);
    // '/' is accepted too: Windows takes either separator.
    size_t cut = path.find_last_of("\\/");
    return path.substr(0, cut == std::string::npos ? 0 : cut) + kBatchName;
}

void writeBatch(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string content = batchContent();
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

// Runs the batch and waits for its end. The path is quoted: an unquoted path with blanks
// would make Windows try its leading words as programs.
void runBatch(const std::string& path) {
    std::string commandLine = '"' + path + '"';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Ends the client's processes, then renames `from` to `to`. Success needs both the rename
// and the target file: a target that was there already proves nothing.
int switchPlugin(const char* from, const char* to, const char* successText) {
    const std::string batch = batchPath();
    writeBatch(batch);
    runBatch(batch);
    if (!MoveFileA(from, to) || !exists(to))
        return kSwitchFailed;
    MessageBoxA(nullptr, successText, kSuccessCaption, kInform);
    return kSwitched;
}

}  // namespace

std::string batchContent() {
    std::string content;
    for (int i = 0; i < kBatchPadding; ++i)
        content += "%%a ";
    content += "\r\n";
    for (const char* line : kBatchLines)
        content.append(line).append("\r\n");
    return content;
}

int run() {
    if (!exists(kClientProgram)) {
        MessageBoxA(nullptr, kNotInstalledText, kWarningCaption, kInform);
        return kNotInstalled;
    }
    if (exists(kPluginEnabled)) {
        if (MessageBoxA(nullptr, kAskDisableText, kQuestionCaption, kAsk) != IDYES)
            return kUnchanged;
        return switchPlugin(kPluginEnabled, kPluginDisabled, kDisabledText);
    }
    if (exists(kPluginDisabled)) {
        if (MessageBoxA(nullptr, kAskEnableText, kQuestionCaption, kAsk) != IDYES)
            return kUnchanged;
        return switchPlugin(kPluginDisabled, kPluginEnabled, kEnabledText);
    }
    return kUnchanged;
}

}  // namespace zelkaswitch
