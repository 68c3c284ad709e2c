// The UI framework's text helpers.
#pragma once

#include <QString>

namespace gextextutils {

// The name as the client's widgets show it. GUI thread.
QString formatName(const QString& name);

}  // namespace gextextutils
