// The OSR host process's side of roomweb: the module log, the browser creator in host
// mode, and the node "lumocefosr" on which the client process finds this host's remote
// window service, its host service and the windows of its OSR browsers.
//
// A process-wide singleton, made on first use and never deleted; GUI thread only.
#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <memory>

#include "lumocefcore/browser.h"

class LumoCefBrowserCreator;
class LumoHostService;
class LumoRemoteWindowService;
class LumoRemoteWindowServiceClient;
class LumoRemoteWindowServiceWrapper;
namespace weftrpc {
class Qt4FarObjectNode;
}

class LumoCefOsrApp : public QObject {
    Q_OBJECT
public:
    static LumoCefOsrApp* instance();
    // The OSR app when the process has made it, else null; never makes one.
    static LumoCefOsrApp* current();

    // Opens the log and, in the host's browser process only, sets the host up and
    // publishes the node once.
    void run();
    QSharedPointer<LumoCefBrowser> createPopupBrowser(const QString& url,
                                                      const BrowserWindowOptions& options);
    // The client process's remote window service; null until run made the client.
    LumoRemoteWindowServiceWrapper* remoteWindowService() const;
    weftrpc::Qt4FarObjectNode* node() const { return m_node.get(); }
    LumoCefBrowserCreator* browserCreator() const { return m_browserCreator; }

private:
    LumoCefOsrApp();
    ~LumoCefOsrApp() override;

    void _createNode();

    // A Qt child.
    LumoCefBrowserCreator* m_browserCreator;
    // Published on the node for the life of the process; the node is declared last so
    // that it goes first.
    std::unique_ptr<LumoRemoteWindowService> m_remoteWindowService;
    std::unique_ptr<LumoHostService> m_hostService;
    std::unique_ptr<LumoRemoteWindowServiceClient> m_windowServiceClient;
    std::unique_ptr<weftrpc::Qt4FarObjectNode> m_node;
};
