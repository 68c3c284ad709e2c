#include "tests/support/logcapture.h"

namespace kt = kzbase::testing;

LogCapture::LogCapture() {
    kt::clearLog();
}

std::vector<kt::LogLine> LogCapture::lines() const {
    return kt::logLines();
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> out;
    for (const auto& line : kt::logLines())
        out.push_back(line.textUtf8());
    return out;
}

std::vector<kt::LogLine> LogCapture::find(const std::string& part) const {
    std::vector<kt::LogLine> out;
    for (const auto& line : kt::logLines()) {
        // Byte-wise, case-sensitive match on the UTF-8 text; an empty `part` matches every line.
        if (line.textUtf8().find(part) != std::string::npos)
            out.push_back(line);
    }
    return out;
}
