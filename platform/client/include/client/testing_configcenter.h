// The stand-in configuration centre. Only tests and stand-in programs include this.
#pragma once

#include <map>
#include <string>

#include "client/configcenter.h"
#include "client/testing.h"

namespace client::testing {

class ConfigCenter final : public Object<ILumoConfigCenter> {
    Q_OBJECT
public:
    bool isReady() override { return ready; }
    bool getValue(const char* key, std::string& value) override;
    // Becomes ready with `config` and tells the receivers.
    void makeReady(const std::map<std::string, std::string>& config);

    bool ready = false;
    std::map<std::string, std::string> values;

signals:
    void configReadyNotify(const std::map<std::string, std::string>& config);
};

}  // namespace client::testing
