/*
 * Builds a browser's window object and its IPC child; the child is made from the browser before
 * member order moves the pointer into m_browser.
 */
#include "roomweb/jsapi/cefapiwindow.h"

#include "roomweb/jsapi/lumoipc.h"

namespace CefApi {

Window::Window(QPointer<LumoCefBrowser> browser, QObject* parent)
    : QObject(parent), m_ipc(new LumoIPC(this, browser.data())), m_browser(std::move(browser)) {}

Window::~Window() = default;

LumoIPC* Window::ipc() const {
    return m_ipc.data();
}

}  // namespace CefApi
