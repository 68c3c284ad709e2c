// The back-end services of the friend module by app id: each service's display name and
// the full protobuf name of its envelope. The table and the ids of the known services live
// for the whole process; each id is chosen at its first use (test or release, after
// mf::config::isTestServer() at that moment) and kept, however the test switch changes
// later. GUI thread only; nothing is locked.
#pragma once

#include <string>

struct ServiceConfig {
    int appId = 0;
    std::string name;         // UTF-8, shown in log lines only
    std::string messageName;  // e.g. "qes.game.role.QesGameRoleMsg"
};

namespace service {

// Inserts or replaces the entry of `appId`.
void addConfig(int appId, const std::string& name, const std::string& messageName);
// The entry of `appId`. An id without one gets the entry {appId, "", ""}, logged once.
const ServiceConfig& getConfig(int appId);

int gameRoleServiceId();
int userHeartbeatServiceId();
int rankServiceId();

}  // namespace service
