// One channel entry of the app: the per-entry objects and the node that publishes them,
// and the channel events that end an entry.
#include "roomwebapp.h"

#include "farobject/qt4farobjectnode.h"
#include "jsapi/localstorage/lumolocalstorage.h"
#include "jsapi/lumoroot.h"
#include "logrecord.h"
#include "lumocefcore/browser.h"
#include "lumoremotewindowservice.h"
#include "remoteobjectnodes.h"
#include "systeminfo/hardwareapi.h"
#include "systeminfo/softwareapi.h"

static const char* const kTag = "cefchannel";

// The landing URL and the main browser of an entry come with the entry and browser work;
// here an entry rebuilds its objects and their node.
void RoomwebApp::initCefWeb() {
    g_channelLefted = false;
    ++m_entryCount;
    LUMO_LOG(kTag, 1) << "initCefWeb, entry=" << quint64(m_entryCount);
    _deleteEntryNode();
    _deleteEntryObjects();
    _createEntryNode();
}

// Made in one order, published in another: the node's order is what remote peers see.
void RoomwebApp::_createEntryNode() {
    if (!m_root) {
        m_root = new LumoRoot;
        m_localStorage = new LumoLocalStorage;
        m_remoteWindowService = new LumoRemoteWindowService;
        m_hardwareApi = new HardwareApi;
        m_softwareApi = new SoftwareApi;
    }
    if (!m_entryNode) {
        m_entryNode = new weftrpc::Qt4FarObjectNode(serviceCenterConnectionString().toStdString(),
                                                    "roomweb", "alpc");
        m_entryNode->registerObject(m_root);
        m_entryNode->registerObject(m_localStorage);
        m_entryNode->registerObject(m_hardwareApi);
        m_entryNode->registerObject(m_softwareApi);
        m_entryNode->registerObject(m_remoteWindowService);
    }
}

// The node goes before the objects it publishes, so that no peer ever sees a published
// object that is gone.
void RoomwebApp::_deleteEntryNode() {
    delete std::exchange(m_entryNode, nullptr);
}

void RoomwebApp::_deleteEntryObjects() {
    delete m_root.data();
    delete m_localStorage.data();
    delete m_remoteWindowService.data();
    delete m_hardwareApi.data();
    delete m_softwareApi.data();
}

void RoomwebApp::on_channelJoined(quint32 sid, QString, quint32, quint32, quint32, QString, bool,
                                  int) {
    LUMO_LOG(kTag, 1) << "on_channelJoined, sid=" << sid;
    m_curSid = sid;
    m_channelJoined = true;
}

void RoomwebApp::on_channelLeft(int, quint32 channelId, quint32 subChannelId) {
    LUMO_LOG(kTag, 1) << "on_channelLeft, sid=" << channelId << ", subsid=" << subChannelId;
    g_channelLefted = true;
    if (m_mainBrowser) {
        m_mainBrowser->close();
        m_mainBrowser.reset();
    }
    _deleteEntryNode();
    _deleteEntryObjects();
    m_channelJoined = false;
    m_curTempleId = 0xFFFFFFFF;
    emit channelLeftSignal();
}

void RoomwebApp::on_channelTemplateChanged(quint32 sid, quint32 subsid, quint32 oldTemplateId,
                                           quint32 newTemplateId) {
    LUMO_LOG(kTag, 1) << "on_channelTemplateChanged, sid=" << sid << ", subsid=" << subsid
                      << ", old=" << oldTemplateId << ", new=" << newTemplateId;
}
