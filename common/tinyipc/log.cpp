/*
 * Writes link lines at log level 1. The ASCII bytes are widened to UTF-16 units only when that
 * level is enabled.
 */
#include "common/tinyipc/log.h"

#include "kzbase/log.h"

namespace tinyipc::detail {

void logLine(const char* function, const std::string& text) {
    if (!IsLogLevelEnabled(1))
        return;
    std::u16string units(text.begin(), text.end());
    DoLog2(1, "tinyipc", __FILE__, __LINE__, function, units.c_str(), "tinyipc");
}

}  // namespace tinyipc::detail
