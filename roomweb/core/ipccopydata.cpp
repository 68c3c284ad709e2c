/*
 * Sends and receives UTF-8 texts over WM_COPYDATA. createClientWindow registers a class whose
 * procedure is windowProc, makes a message-only window and stores this object in its user data.
 * windowProc reads the object back, filters each copy by format, size and, when asked, the
 * sender's class, and then emits signalAcceptMessage. sendMessageIpc finds the remote window by
 * class and name and sends with a timeout, while destroyClientWindow, also run by the destructor,
 * removes the window and the class.
 */
#include "roomweb/core/ipccopydata.h"

#include <climits>

#include "kzutility/system.h"
#include "roomweb/core/logrecord.h"

namespace {

constexpr const char* kTag = "IpcCopydata";
constexpr UINT kSendTimeoutMs = 3000;

}  // namespace

IpcCopydata::IpcCopydata(QObject* parent) : QObject(parent) {
    if (parent) {
        m_parentConnection = connect(this, SIGNAL(signalAcceptMessage(QString)), parent,
                                     SLOT(on_acceptMessage(const QString&)));
    }
}

IpcCopydata::~IpcCopydata() {
    disconnect(m_parentConnection);
    destroyClientWindow();
}

void IpcCopydata::createClientWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = &IpcCopydata::windowProc;
    // hInstance is left null, and destroyClientWindow unregisters the class with the same null
    // instance.
    wc.lpszClassName = m_clientClassName.c_str();
    if (!RegisterClassExW(&wc)) {
        LUMO_LOG(kTag, 1) << "fail to RegisterClassEx, error=" << GetLastError();
        return;
    }
    m_classRegistered = true;
    m_hwnd = CreateWindowExW(0, m_clientClassName.c_str(), m_clientWindowName.c_str(), 0,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             HWND_MESSAGE, nullptr, nullptr, nullptr);
    kzutility::system::changeUIPIMessageFilter(m_hwnd, {WM_COPYDATA});
    // Until this pointer is stored, windowProc sees null user data and drops every copy.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    LUMO_LOG(kTag, 1) << "createClientWindow, m_hwnd=" << static_cast<const void*>(m_hwnd);
}

void IpcCopydata::destroyClientWindow() {
    if (m_hwnd) {
        // The pointer is cleared first, so a message that arrives while the window is being
        // destroyed finds no object.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
    }
    // Only a class of our own: another link may have registered the same name.
    if (m_classRegistered) {
        UnregisterClassW(m_clientClassName.c_str(), nullptr);
        m_classRegistered = false;
    }
}

bool IpcCopydata::sendMessageIpc(const std::string& msg) {
    LUMO_LOG(kTag, 1) << "_sendMessageToLumoAnchor, msg length=" << quint64(msg.size());
    HWND remote = FindWindowW(m_remoteClassName.c_str(),
                              m_remoteWindowName.empty() ? nullptr : m_remoteWindowName.c_str());
    if (!remote) {
        LUMO_LOG(kTag, 1) << "fail to find window, class=" << m_remoteClassName;
        return false;
    }
    // dwData carries the format that the receiver filters on; the system copies the bytes to the
    // receiver, and the const_cast only fits the struct's non-const field.
    COPYDATASTRUCT cds{m_format, static_cast<DWORD>(msg.size()), const_cast<char*>(msg.data())};
    LUMO_LOG(kTag, 1) << "WM_COPYDATA message sent";
    DWORD_PTR result = 0;
    // wParam is our own window, so the other side may check the sender; SMTO_ABORTIFHUNG returns
    // early from a hung receiver, and the receiver's result is never looked at.
    if (!SendMessageTimeoutW(remote, WM_COPYDATA, reinterpret_cast<WPARAM>(m_hwnd),
                             reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, kSendTimeoutMs,
                             &result)) {
        LUMO_LOG(kTag, 1) << "fail to send message, code=" << GetLastError();
        return false;
    }
    return true;
}

// Window classes compare without regard to case, as the system's do.
bool IpcCopydata::_isFromRemoteClass(HWND sender) const {
    // 257 units hold a class name of up to 256 characters plus its terminator.
    wchar_t name[257] = {};
    const int length = sender ? GetClassNameW(sender, name, 257) : 0;
    return length > 0 &&
           QString::fromWCharArray(name, length)
                   .compare(QString::fromStdWString(m_remoteClassName), Qt::CaseInsensitive) == 0;
}

LRESULT CALLBACK IpcCopydata::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA && lParam) {
        auto* self = reinterpret_cast<IpcCopydata*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // Any process may send here: a size that QString cannot take is dropped, and
        // malformed UTF-8 decodes to replacement characters.
        if (self && cds->dwData == self->m_format && cds->cbData <= INT_MAX &&
            (cds->lpData || cds->cbData == 0) &&
            (!self->m_checkSenderClass ||
             self->_isFromRemoteClass(reinterpret_cast<HWND>(wParam)))) {
            emit self->signalAcceptMessage(QString::fromUtf8(static_cast<const char*>(cds->lpData),
                                                             static_cast<int>(cds->cbData)));
        }
    }
    // Every message, including each copy that was taken, goes on to DefWindowProcW.
    return DefWindowProcW(window, message, wParam, lParam);
}
