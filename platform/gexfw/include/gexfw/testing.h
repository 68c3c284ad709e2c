// Test controls of the UI-framework stand-in. Only tests and stand-in programs include this.
#pragma once

#include <QtGlobal>

namespace gexfw::testing {

// High-DPI scaling is off with factor 1 until set.
void setHighDpi(bool active, qreal factor);

}  // namespace gexfw::testing
