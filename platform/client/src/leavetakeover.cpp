// The channel's leave takeover: switched on and off, the client's signal raised by tests,
// and the go-on that runs the leave a test sets up.
#include <QStringList>

#include "client/testing.h"

namespace client::testing {

namespace {

// "{0:12345,3:x}", by key.
QString joinInfoText(const QMap<int, QVariant>& joinInfo) {
    QStringList parts;
    for (auto it = joinInfo.cbegin(); it != joinInfo.cend(); ++it)
        parts << QStringLiteral("%1:%2").arg(it.key()).arg(it.value().toString());
    return QStringLiteral("{") + parts.join(QLatin1Char(',')) + QStringLiteral("}");
}

}  // namespace

sigslot::signal1<QMap<int, QVariant>>* ChannelInfo::leaveChannelTakeover() {
    return takeoverOffered ? &m_leaveTakeover : nullptr;
}

void ChannelInfo::enableLeaveTakeover(uint32_t flags) {
    calls.record(QStringLiteral("enableLeaveTakeover(%1)").arg(flags));
}

void ChannelInfo::disableLeaveTakeover() {
    calls.record(QStringLiteral("disableLeaveTakeover"));
}

// Partly emulated: the client leaves only as far as `leaving` does.
void ChannelInfo::continueLeaveChannel(const QMap<int, QVariant>& joinInfo) {
    calls.record(QStringLiteral("continueLeaveChannel(%1)").arg(joinInfoText(joinInfo)));
    if (leaving)
        leaving();
}

}  // namespace client::testing
