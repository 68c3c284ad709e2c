// Switches the channel web panel off or back on by renaming its library file, after
// ending the client's processes through a batch file written beside this program.
#pragma once

#include <string>

namespace zelkaswitch {

// Exit codes of the program.
enum ExitCode : int {
    kSwitched = 0,      // the library file was renamed
    kUnchanged = 1,     // the user said no, or there was nothing to switch
    kNotInstalled = 2,  // not started from the client's installation folder
    kSwitchFailed = 3,  // the rename failed
};

// The batch file's bytes: GBK text, every line ended by CR LF.
std::string batchContent();

// One run of the tool: checks the installation below the current folder, asks, and
// performs at most one switch. Returns an ExitCode.
int run();

}  // namespace zelkaswitch
