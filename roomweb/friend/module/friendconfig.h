// The friend module's configuration record, GConfig, read from the optional "debug.json"
// in the friend template folder: the test-server switch (service ids, the file service's
// host), the protocol log switches and a few values kept for the pages. The record lives
// for the whole process; mf::config::init runs once per "Friend" object and overwrites
// what it reads. GUI thread only; nothing is locked.
#pragma once

#include <QMap>
#include <QString>

namespace qes::common {
class PlatformInfo;
}

namespace mf {

struct GlobalConfig {
    int ServerTest = 0;  // test service ids and hosts
    int VideoTest = 0;   // kept only
    int LogLogic = 0;    // logged only
    int LogRecv = 0;     // received-message log lines
    int LogSend = 0;     // sent-message log lines
    int LogApi = 0;      // kept only
    int LogIpc = 0;      // kept only
    bool InternalTest = false;
    bool JyTest = false;
    QMap<QString, QString> PopUrls;  // release page to test page
};

extern GlobalConfig GConfig;

namespace config {

// Reads "debug.json" into GConfig, logs the record and fixes the rank service's id.
void init();
// Switches to the test servers for whatever is chosen from now on.
void setTestServer();
bool isTestServer();
// The platform information of every outgoing envelope.
void fillPlatformInfo(qes::common::PlatformInfo* info);

}  // namespace config

}  // namespace mf
