// The exports of the crash-report library, as resolved by name.
#pragma once

// Called while the process crashes with the crash stack (`length` bytes of UTF-8);
// answers whether the crash is reported. The first argument is the library's record of
// the crash, which callers do not read.
typedef int (*CrashCallBackFunc)(void* crashInfo, const char* stack, int length);

extern "C" {
int InitBugReport(const wchar_t* name, const wchar_t* version, const wchar_t* product);
void SetCrashCallBack(CrashCallBackFunc callback);
void SetCustomProperty(const wchar_t* key, const wchar_t* value);
void SetProductNameAndId(const wchar_t* name, const wchar_t* id);
void SetProductVer(const wchar_t* version);
void SetShowReportUI(int show);
}
