// The client's crash-report library, bound at run time (process-wide, any thread).
//
// The library is loaded only by a full path: the folder set with setFolder (the path
// itself when it already names the library's file), else the folder of the program.
// A library that cannot be loaded is tried again at the next call; each export is
// resolved once found, and a missing export makes its call do nothing.
#pragma once

#include <windows.h>

#include <string>

namespace crashreport {

// The library's callback: answers whether the crash is reported.
typedef int (*CrashCallBackFunc)(void* crashInfo, const char* stack, int length);

// Keeps at most the first 260 characters.
void setFolder(const std::wstring& folder);
// The path the library is loaded from, for a folder and the program's file path; empty
// when no full path can be made (the result would be searched for by the loader).
std::wstring libraryPath(const std::wstring& folder, const std::wstring& programPath);
FARPROC getCrashReportProc(const char* name);

// 0 when the export is missing.
int InitBugReport(const wchar_t* name, const wchar_t* version, const wchar_t* product);
void SetCrashCallBack(CrashCallBackFunc callback);
void SetCustomProperty(const wchar_t* key, const wchar_t* value);
void SetProductNameAndId(const wchar_t* name, const wchar_t* id);
void SetProductVer(const wchar_t* version);
void SetShowReportUI(int show);

}  // namespace crashreport
