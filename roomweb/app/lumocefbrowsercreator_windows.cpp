// Browsers and their page-facing window objects.
#include <QVariant>

#include "farobject/qt4farobjectnode.h"
#include "lumocefcore/coreapp.h"
#include "lumocefcore/crashhelper.h"
#include "lumocefv8bind2/v8bindapp.h"
#include "roomweb/core/cefcommandline.h"
#include "roomweb/app/lumocefbrowsercreator.h"
#include "roomweb/app/lumocefosrapp.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/pages/cefapiwindow.h"

static const char* const kTag = "cefbrowsercreator";

// What is left at the end goes with the creator. Nothing is unregistered here: the
// owner has deleted its nodes before its children.
LumoCefBrowserCreator::~LumoCefBrowserCreator() {
    // The binding's entry is removed only while it still points at a window held here, so an
    // object the binding got elsewhere under the same id is left in place.
    LumoCefV8BindApp2* binding = LumoCefV8BindApp2::getInstance();
    for (const auto& [cefBrowserId, window] : m_windows) {
        if (binding->getWindowObject(cefBrowserId) == window.get())
            binding->removeWindowObject(cefBrowserId);
    }
    // Clearing the map deletes the remaining windows at once, not through deleteLater.
    m_windows.clear();
}

QSharedPointer<LumoCefBrowser> LumoCefBrowserCreator::createBrowser(
    const QString& url, const BrowserWindowOptions& options) {
    // The caller's options stay untouched; the url argument overrides any url they carry.
    BrowserWindowOptions copy = options;
    copy.url = url;
    auto browser = QSharedPointer<LumoCefBrowser>::create(copy);
    // Called on every creation; Qt::UniqueConnection keeps it to one connection per signal, so
    // each browser event reaches the slots once.
    _connectBrowserEvents();
    return browser;
}

QSharedPointer<LumoCefBrowser> LumoCefBrowserCreator::createPopupBrowser(
    const QString& url, const BrowserWindowOptions& options) {
    BrowserWindowOptions copy = options;
    copy.url = url;
    auto browser = m_core->createPopupBrowser(copy);
    _connectBrowserEvents();
    return browser;
}

void LumoCefBrowserCreator::_connectBrowserEvents() {
    connect(m_core, &LumoCefCoreApp::browserCreated, this,
            &LumoCefBrowserCreator::on_onBrowserCreated, Qt::UniqueConnection);
    connect(m_core, &LumoCefCoreApp::browserClosed, this,
            &LumoCefBrowserCreator::on_onBrowserClosed, Qt::UniqueConnection);
}

void LumoCefBrowserCreator::on_onBrowserCreated(int cefBrowserId) {
    LUMO_LOG(kTag, 1) << "start cef cmd=" << cefcmd::commandLine()
                      << ", cefBrowserId:" << cefBrowserId;
    // An id the core does not know gets no window object; it is logged and skipped.
    LumoCefBrowser* browser = m_core->getBrowserByCefId(cefBrowserId);
    if (!browser) {
        LUMO_LOG(kTag, 1) << "cefBrowserId:" << cefBrowserId << ", no such browser";
        return;
    }
    // A browser announced again gets a fresh object; the old one must not linger.
    _dropWindow(cefBrowserId);
    auto& owned = m_windows[cefBrowserId];
    // No Qt parent: the map owns the object. The QPointer lets the window see a deleted browser as
    // null.
    owned = std::make_unique<CefApi::Window>(QPointer<LumoCefBrowser>(browser), nullptr);
    CefApi::Window* window = owned.get();

    const QVariant webTerm = browser->property("RoomwebWebTermFlag");
    if (webTerm.isValid() && webTerm.toInt() == 1)
        window->setProperty("RoomwebWebTermFlag", 1);
    // Browsers in OSR host mode get no binding entry and no name; their window is still kept in
    // the map.
    if (!browser->isOsrHostMode()) {
        LumoCefV8BindApp2::getInstance()->addWindowObject(cefBrowserId, window);
        window->setObjectName(
            QStringLiteral("CefWindow-cefid-%1-%2").arg(cefBrowserId).arg(GetCurrentProcessId()));
    }
    // With no node, for example no app yet or a non-OSR browser inside the OSR host, the window
    // stays unpublished but owned here.
    if (weftrpc::Qt4FarObjectNode* node = _nodeFor(browser)) {
        node->registerObject(window);
        LUMO_LOG(kTag, 1) << "cefBrowserId:" << cefBrowserId
                          << ", register window: " << window->objectName();
    }
}

void LumoCefBrowserCreator::on_onBrowserClosed(int cefBrowserId) {
    _dropWindow(cefBrowserId);
}

// The object is withdrawn from its node before it goes, so that no peer ever sees a
// published object that is gone. One this creator did not make (the binding's own) is
// dropped the same way.
void LumoCefBrowserCreator::_dropWindow(int cefBrowserId) {
    std::unique_ptr<CefApi::Window> own;
    // The owned window is moved out and its entry erased first, so a later call for the same id
    // finds nothing of its own to drop.
    if (auto it = m_windows.find(cefBrowserId); it != m_windows.end()) {
        own = std::move(it->second);
        m_windows.erase(it);
    }
    LumoCefV8BindApp2* binding = LumoCefV8BindApp2::getInstance();
    QObject* bound = binding->getWindowObject(cefBrowserId);
    // An object held here wins; otherwise the binding's object is taken. Example: id 7, held here
    // and bound, is released from the map and deleted once; id 9, bound only, has the binding's
    // object deleted.
    QObject* window = own ? own.release() : bound;
    if (bound)
        binding->removeWindowObject(cefBrowserId);
    if (!window)
        return;
    if (weftrpc::Qt4FarObjectNode* node = _publishingNode())
        node->unregisterObject(window);
    // Deletion waits for the event loop, so it does not run inside the signal that reported the
    // close.
    window->deleteLater();
}

weftrpc::Qt4FarObjectNode* LumoCefBrowserCreator::_nodeFor(const LumoCefBrowser* browser) const {
    // In the OSR host only browsers in OSR browser mode are published; in the client process every
    // browser is, when the app has a node.
    if (m_osrHost && !browser->isOsrBrowserMode())
        return nullptr;
    return _publishingNode();
}

weftrpc::Qt4FarObjectNode* LumoCefBrowserCreator::_publishingNode() const {
    if (m_osrHost) {
        LumoCefOsrApp* osrApp = LumoCefOsrApp::current();
        return osrApp ? osrApp->node() : nullptr;
    }
    RoomwebApp* app = RoomwebApp::current();
    return app ? app->mainNode() : nullptr;
}
