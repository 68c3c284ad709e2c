// Test controls of the utility-library stand-in. Only tests and stand-in programs include this.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kzutility::testing {

// Restores the stand-in's state: the default folders and machine, no filter requests,
// library loads or statements recorded, no library substituted, no temporary files (those
// still there are removed), no opened addresses or extractions recorded, extractions
// working, the language "zh-cn", the running program's folder as application root.
void reset();

// ---- Application-data folders -------------------------------------------------------

// The component store folder that AppDataPath answers (a trailing separator is added
// when missing); empty goes back to the default under the home folder.
void setComstorePath(const std::wstring& path);
// The folder that AppDataPath::GetCachePath answers; empty goes back to the default
// under the home folder.
void setCachePath(const std::wstring& path);
// The folder that AppDataPath::GetLogPath answers; empty goes back to the default under
// the home folder.
void setLogPath(const std::wstring& path);
// The folder that AppDataPath::GetBusinessPath answers; empty goes back to the default
// under the home folder.
void setBusinessPath(const std::wstring& path);
// What AppDataPath::applicationName answers; empty goes back to "lumo".
void setApplicationName(const std::wstring& name);
// What app::appRootPath answers; empty goes back to the running program's folder.
void setAppRootPath(const std::wstring& path);
// The folders that AppDataPath::GetTempPathW and GetMainframePath answer (a trailing
// separator is added when missing); empty goes back to the defaults under the home
// folder.
void setTempPath(const std::wstring& path);
void setMainframePath(const std::wstring& path);

// ---- System -------------------------------------------------------------------------

struct FilterRequest {
    HWND window;
    std::vector<UINT> messages;
};

// Every changeUIPIMessageFilter call, in order.
std::vector<FilterRequest> filterRequests();
// Every address given to system::openUrl, in order (none is opened).
std::vector<std::wstring> openedUrls();

// ---- Extraction ---------------------------------------------------------------------

// An extraction asked for, its paths decoded from the client's code page into UTF-8.
struct UnzipCall {
    std::string archive;
    std::string folder;
};
// Every zip::UnZip7zToDisk call, in order.
std::vector<UnzipCall> unZip7zCalls();
// While off, zip::UnZip7zToDisk extracts nothing and answers false; while on (the
// default) it extracts a stand-in archive (platform/archive.h) as that says.
void setUnZip7zWorks(bool works);

// ---- The machine --------------------------------------------------------------------

// What minfo::getMacInfo answers ("0A-1B-2C-3D-4E-5F" until set).
void setMacInfo(const std::string& mac);
// What system::getCPUName and system::getCoreNumber answer (a stand-in processor with
// 4 cores until set).
void setCpu(const std::wstring& name, unsigned cores);
// What ufile::getTestConfigFilePath answers; empty goes back to the default under the
// home folder.
void setTestConfigFilePath(const std::wstring& path);

// ---- Files --------------------------------------------------------------------------

// The temporary files ufile::GetLumoTempFile made, in order.
std::vector<std::wstring> lumoTempFiles();

// ---- Libraries ----------------------------------------------------------------------

struct LibraryLoad {
    std::wstring name;
    DWORD flags = 0;
};
// Every loadLibraryEx call, in order.
std::vector<LibraryLoad> libraryLoads();
// loadLibraryEx of `name` (case ignored) loads `substitute` instead; an empty substitute
// makes the library missing.
void substituteLibrary(const std::wstring& name, const std::wstring& substitute);

// ---- SQLite recording shim ----------------------------------------------------------

// A library that stands for SQLite, passing every call on to the system's SQLite and
// recording the statements it is given: substituteLibrary(L"sqlite3.DLL", kSqliteShim).
inline constexpr wchar_t kSqliteShim[] = L"sqlite3shim.dll";

struct SqlCall {
    std::string function;  // "sqlite3_exec", "sqlite3_prepare_v2" or "sqlite3_step"
    std::string sql;       // the statement's text (a step's is the prepared statement's)
};
// The shim's calls, in order.
std::vector<SqlCall> sqlCalls();
// Forgets the calls so far (for tests that look at what follows a point).
void clearSqlCalls();
// The shim's report of a call.
void recordSqlCall(const std::string& function, const std::string& sql);

// ---- Compression --------------------------------------------------------------------

// The bytes gzip-compressed, as a web server sends them.
std::string gzip(const std::string& bytes);

// ---- Language -----------------------------------------------------------------------

// What KzI18n::lumoLangName answers ("zh-cn" until set).
void setLangName(const std::wstring& name);

}  // namespace kzutility::testing
