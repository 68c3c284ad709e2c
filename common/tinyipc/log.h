// Lines of the link in the client's log, tag "tinyipc".
#pragma once

#include <string>

namespace tinyipc::detail {

// `text` is ASCII.
void logLine(const char* function, const std::string& text);

}  // namespace tinyipc::detail
