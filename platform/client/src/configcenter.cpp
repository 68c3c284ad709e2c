/*
 * Keeps configuration values by key and announces them: makeReady replaces the whole map, sets
 * ready and emits configReadyNotify with that map. From then on getValue answers from the same
 * map, and a null or unknown key returns false with value left untouched.
 */
#include "client/testing.h"

namespace client::testing {

bool ConfigCenter::connectSignal(const char* signal, QObject* receiver, const char* method,
                                 Qt::ConnectionType type) {
    if (!signal || !receiver || !method)
        return false;
    return bool(QObject::connect(this, signal, receiver, method, type));
}

bool ConfigCenter::getValue(const char* key, std::string& value) {
    auto it = key ? values.find(key) : values.end();
    if (it == values.end())
        return false;
    value = it->second;
    return true;
}

void ConfigCenter::makeReady(const std::map<std::string, std::string>& config) {
    values = config;
    ready = true;
    emit configReadyNotify(config);
}

}  // namespace client::testing
