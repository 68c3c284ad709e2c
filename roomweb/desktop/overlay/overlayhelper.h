// Starts the client's overlay helper programs for a game process. They lie in the folder
// "overlay" beside this library: a launcher, which is started, and a 64-bit and a 32-bit
// helper with their injection libraries, which the launcher uses. The programs are the
// client's; only how they are found and started is here.
#pragma once

#include <cstdint>
#include <string>

class OverlayHelper {
public:
    // Starts the launcher for the game process `pid` and its thread `threadId` without
    // waiting for it; true when the process was created.
    static bool launchOverlayHelper(uint32_t pid, uint32_t threadId);

private:
    // A 32-bit client on 64-bit Windows.
    static bool isWow64();
    // Every space becomes "|": the launcher splits the paths it passes on at spaces.
    static std::wstring spacesToBars(std::wstring text);
    static bool runProcess(const std::wstring& application, const std::wstring& commandLine);
};
