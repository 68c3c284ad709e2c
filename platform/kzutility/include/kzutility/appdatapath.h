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
};
