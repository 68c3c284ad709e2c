// The client's application-data folders.
#pragma once

#include <string>

class AppDataPath {
public:
    // The component store of the client, with a trailing separator.
    static std::wstring GetLumoComstorePath();
    // The client's cache folder, without a trailing separator.
    static std::wstring GetCachePath();
    // The client's log folder, without a trailing separator.
    static std::wstring GetLogPath();
    // The folder of the client's business data, without a trailing separator.
    static std::wstring GetBusinessPath();
    // The client's name, as its folders under the user's application data carry it.
    static std::wstring applicationName();
    // The client's temporary folder, with a trailing separator.
    static std::wstring GetTempPathW();
    // The folder of the client's main program, with a trailing separator.
    static std::wstring GetMainframePath();
};
