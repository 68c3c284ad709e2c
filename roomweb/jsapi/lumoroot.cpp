#include "lumoroot.h"

#include "logrecord.h"

static const char* const kTag = "LumoRoot";

LumoRoot::LumoRoot(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Lumo"));
}

// The page services are added by their own work; the root keeps its once-only rule.
void LumoRoot::init(comptr<IKZComRoot>) {
    if (m_inited)
        return;
    m_inited = true;
    LUMO_LOG(kTag, 1) << "LumoRoot init end.";
}

QString LumoRoot::quarnVersion() const {
    return QString();
}

void LumoRoot::notifyHostExit() {
    LUMO_LOG(kTag, 1) << "lumohost exit";
    emit sigLumoHostExit();
}
