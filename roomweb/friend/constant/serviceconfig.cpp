/*
 * Keeps a process-wide table of service configurations keyed by app id. addConfig writes or
 * overwrites an entry and logs it. getConfig returns a reference to the entry, creating an
 * empty-named one with an error log when the id is unknown. On its first call, each of the three
 * id functions picks its test or release id and registers the service's name and message name;
 * later calls return that same id.
 */
#include "roomweb/friend/constant/serviceconfig.h"

#include <QString>
#include <map>

#include "roomweb/core/logrecord.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/friend/module/friendconfig.h"

namespace service {

namespace {

// Never destroyed: entries are handed out by reference for the life of the process.
std::map<int, ServiceConfig>& table() {
    static auto* entries = new std::map<int, ServiceConfig>;
    return *entries;
}

struct KnownService {
    int testId;
    int releaseId;
    const char* name;
    const char* messageName;
};

// The service's id for the rest of the process, entered in the table.
int chooseId(const KnownService& s) {
    // Which id is chosen depends on isTestServer at the first call. The callers cache the result
    // in a static, so a later change of server is not seen.
    const int id = mf::config::isTestServer() ? s.testId : s.releaseId;
    addConfig(id, s.name, s.messageName);
    return id;
}

const KnownService kGameRole = {60123, 15444, "角色服务器", "qes.game.role.QesGameRoleMsg"};
const KnownService kUserHeartbeat = {61221, 15555, "用户心跳服务器",
                                     "qes.user.heartbeat.QesUserHeartbeatMsg"};
const KnownService kRank = {60339, 10667, "排行榜服务器", "qes.rank.QesRankMsg"};

}  // namespace

void addConfig(int appId, const std::string& name, const std::string& messageName) {
    table()[appId] = ServiceConfig{appId, name, messageName};
    LUMO_LOG(mf::kFriendTag, 1) << "add ServiceConfig:appId=" << appId
                                << ", name=" << QString::fromStdString(name)
                                << ", messageName=" << QString::fromStdString(messageName);
}

const ServiceConfig& getConfig(int appId) {
    std::map<int, ServiceConfig>& entries = table();
    auto it = entries.find(appId);
    if (it != entries.end())
        return it->second;
    LUMO_LOG(mf::kFriendErrorTag, 1) << u"！！！没有配置服务器，返回默认配置 appid=" << appId;
    // An unknown id gets an entry with empty names, and a reference to it is returned. Later
    // lookups of that id find this entry and log no error.
    return entries.emplace(appId, ServiceConfig{appId, {}, {}}).first->second;
}

int gameRoleServiceId() {
    // The static initializer runs chooseId once, so the service is registered on the first call
    // only.
    static const int id = chooseId(kGameRole);
    return id;
}

int userHeartbeatServiceId() {
    static const int id = chooseId(kUserHeartbeat);
    return id;
}

int rankServiceId() {
    static const int id = chooseId(kRank);
    return id;
}

}  // namespace service
