// Test controls of the RPC stand-in. Only tests and stand-in programs include this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace weftrpc::testing {

// Restores the stand-in's state. It holds nothing that a test sets: the registry clients
// belong to their makers. Here so that every stand-in resets alike.
void reset();

// ---- Service registry ---------------------------------------------------------------

// Connection strings of the registry clients alive now, in the order they were made.
std::vector<std::string> registryClients();
// Tells every live registry client that a service came online or went away.
void announceService(const std::string& name, const std::string& value, uint32_t a, uint32_t b);
void withdrawService(const std::string& name, uint32_t a, uint32_t b);

}  // namespace weftrpc::testing
