/*
 * Builds one channel entry's five page objects and the node that publishes them. It registers each
 * object on the node, and tears the node down before any object it published.
 */
#include "roomweb/app/channelentry.h"

#include "farobject/qt4farobjectnode.h"
#include "roomweb/desktop/systeminfo/hardwareapi.h"
#include "roomweb/desktop/systeminfo/softwareapi.h"
#include "roomweb/pages/localstorage/lumolocalstorage.h"
#include "roomweb/pages/lumoremotewindowservice.h"
#include "roomweb/pages/lumoroot.h"

ChannelEntryObjects::ChannelEntryObjects(const std::string& serviceCenter)
    : m_root(std::make_unique<LumoRoot>()),
      m_localStorage(std::make_unique<LumoLocalStorage>()),
      m_remoteWindowService(std::make_unique<LumoRemoteWindowService>()),
      m_hardwareApi(std::make_unique<HardwareApi>()),
      m_softwareApi(std::make_unique<SoftwareApi>()),
      m_node(std::make_unique<weftrpc::Qt4FarObjectNode>(serviceCenter, "roomweb", "alpc")) {
    // Registration keeps its own order, not the construction order: root, storage, the two system
    // APIs, then the remote window service.
    m_node->registerObject(m_root.get());
    m_node->registerObject(m_localStorage.get());
    m_node->registerObject(m_hardwareApi.get());
    m_node->registerObject(m_softwareApi.get());
    m_node->registerObject(m_remoteWindowService.get());
}

ChannelEntryObjects::~ChannelEntryObjects() {
    // The explicit resets fix the teardown: node first, then the objects in declaration order
    // rather than the reverse order implicit destruction would use.
    m_node.reset();
    m_root.reset();
    m_localStorage.reset();
    m_remoteWindowService.reset();
    m_hardwareApi.reset();
    m_softwareApi.reset();
}
