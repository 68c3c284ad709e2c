// Navigation of a browser and the wrapper's configuration numbers.
#include <map>
#include <mutex>

#include "lumocefcore/browser.h"
#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"
#include "state.h"

namespace {

struct Config {
    std::mutex mutex;
    std::map<std::string, int> values;
};

Config& config() {
    static auto* c = new Config;
    return *c;
}

}  // namespace

void LumoCefBrowser::navigate(const QString& url) {
    m_options.url = url;
    lumocefcore::detail::recordCall(QStringLiteral("navigate(%1,%2)").arg(m_cefId).arg(url));
}

// Partly emulated: only the numbers that a test set.
int LumoCefCoreApp::configValue(const char* key) const {
    Config& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    auto it = key ? c.values.find(key) : c.values.end();
    return it == c.values.end() ? 0 : it->second;
}

namespace lumocefcore::testing {

void setConfigValue(const std::string& key, int value) {
    Config& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.values[key] = value;
}

}  // namespace lumocefcore::testing

namespace lumocefcore::detail {

void resetConfigValues() {
    Config& c = config();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.values.clear();
}

}  // namespace lumocefcore::detail
