/*
 * Keeps one WM_COPYDATA text link per client program name, in a map this page object owns.
 * createIpcWindow sets up a link with both windows' class and name, the data format and the
 * sender-class check, and keeps it only once its window exists. sendIpcMessage finds a link by
 * name and sends the text as UTF-8. Received texts come back through on_acceptMessage, which
 * re-emits them to pages.
 */
#include "roomweb/channel/lumochannelipccopydata.h"

#include "roomweb/core/boundary.h"
#include "roomweb/core/ipccopydata.h"
#include "roomweb/core/logrecord.h"

namespace {

const char* const kTag = "LumoChannelIpcCopydata";

}  // namespace

LumoChannelIpcCopydata::LumoChannelIpcCopydata(QObject* channel, IKZComRoot* comRoot)
    : LumoChannelObject(channel, comRoot, "ChannelIpcCopydata", Reach::DynamicProperty) {}

// Each link's window goes before the link, so no late message reaches it.
LumoChannelIpcCopydata::~LumoChannelIpcCopydata() {
    for (auto& [name, link] : m_ipcCopydataMap) {
        if (link)
            link->destroyClientWindow();
        link.reset();
    }
    m_ipcCopydataMap.clear();
}

// A link whose window cannot be made is not kept, so that a later call can try again.
void LumoChannelIpcCopydata::createIpcWindow(QString clientApp, QString clientClassName,
                                             QString clientWindowName, QString remoteClassName,
                                             QString remoteWindowName, quint32 copydataFormat) {
    LUMO_LOG(kTag, 1) << "clientApp = " << clientApp << " ,clientClassName = " << clientClassName
                      << " ,clientWindowName = " << clientWindowName
                      << " ,remoteClassName = " << remoteClassName
                      << " ,remoteWindowName = " << remoteWindowName
                      << " ,copydataFormat = " << copydataFormat
                      << ", m_ipcCopydataMap.size() = " << quint64(m_ipcCopydataMap.size());
    // Links are keyed by program name alone. A second call with other window names keeps the first
    // link.
    if (m_ipcCopydataMap.count(clientApp) != 0) {
        LUMO_LOG(kTag, 1) << "clientApp is exsit";
        return;
    }
    auto link = std::make_unique<IpcCopydata>(this);
    link->setClientClassName(clientClassName.toStdWString());
    link->setClientWindowName(clientWindowName.toStdWString());
    link->setRemoteClassName(remoteClassName.toStdWString());
    link->setRemoteWindowName(remoteWindowName.toStdWString());
    link->setCopydataFormat(copydataFormat);
    link->setSenderClassChecked(true);
    link->createClientWindow();
    // On failure, the unique_ptr frees the half-made link at return.
    if (!link->clientWindow()) {
        LUMO_LOG(kTag, 1) << "createIpcWindow no window, clientApp = " << clientApp;
        return;
    }
    m_ipcCopydataMap.emplace(clientApp, std::move(link));
}

void LumoChannelIpcCopydata::sendIpcMessage(QString clientApp, QString msg) {
    auto it = m_ipcCopydataMap.find(clientApp);
    if (it == m_ipcCopydataMap.end()) {
        LUMO_LOG(kTag, 1) << "sendIpcMessage clientApp no exsit clientApp = " << clientApp;
        return;
    }
    if (!it->second) {
        LUMO_LOG(kTag, 1) << "sendIpcMessage ipcCopydata == NULL";
        return;
    }
    // The page's text is sent as its UTF-8 bytes.
    it->second->sendMessageIpc(msg.toUtf8().toStdString());
}

void LumoChannelIpcCopydata::on_acceptMessage(const QString& msg) {
    emit ipcCopydataMessage(msg);
}
