// Facts about the machine, from the client's utility library.
#pragma once

#include <string>

namespace kzutility::minfo {

// The MAC address of the machine's first network adapter, as narrow text
// ("0A-1B-2C-3D-4E-5F").
std::string getMacInfo();

}  // namespace kzutility::minfo
