#include "roomweb/jsapi/cefapiwindow.h"

namespace CefApi {

Window::Window(QPointer<LumoCefBrowser> browser, QObject* parent)
    : QObject(parent), m_browser(std::move(browser)) {}

Window::~Window() = default;

}  // namespace CefApi
