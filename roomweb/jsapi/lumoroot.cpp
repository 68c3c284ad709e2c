#include "roomweb/jsapi/lumoroot.h"

#include "roomweb/logrecord.h"
#include "lumocefcore/coreapp.h"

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

void LumoRoot::mapLocalResource(QString localResource, QString urlResource) {
    LumoCefCoreApp::getInstance()->mapLocalResource(localResource, urlResource);
}

// The wrapper takes the URL first here, the reverse of the map call.
void LumoRoot::unmapLocalResource(QString localResource, QString urlResource) {
    LumoCefCoreApp::getInstance()->unmapLocalResource(urlResource, localResource);
}
