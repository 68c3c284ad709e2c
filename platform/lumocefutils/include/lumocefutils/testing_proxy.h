// Test control of the proxy set-up. Only tests and stand-in programs include this.
#pragma once

#include <QString>

namespace lumocefutils::testing {

// What initLumoProxy answers from now on (empty at start).
void setProxy(const QString& proxy);

}  // namespace lumocefutils::testing
