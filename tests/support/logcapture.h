// A test's view of the client log: starts empty, and finds lines by text. (Levels are
// enabled again, and the log emptied, by the reset after every test.)
#pragma once

#include <string>
#include <vector>

#include "kzbase/testing.h"

class LogCapture {
public:
    LogCapture();

    std::vector<kzbase::testing::LogLine> lines() const;
    // Each line's text, in UTF-8.
    std::vector<std::string> texts() const;
    // Lines whose text contains `part`.
    std::vector<kzbase::testing::LogLine> find(const std::string& part) const;
    bool contains(const std::string& part) const { return !find(part).empty(); }
};
