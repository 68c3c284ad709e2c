// A text link with another application's window over WM_COPYDATA: the object owns a
// message-only window of its own class on which it receives UTF-8 texts, and sends texts
// to the window of a configured remote class and name. Only messages whose dwData equals
// the format are taken; every sent message carries it.
//
// GUI thread only: the window belongs to the thread that calls createClientWindow, and
// the signal is emitted there. Received texts come from any process that finds the
// window and are untrusted; a link may also require that the sending window (the
// message's wParam) has the remote class. Sent texts may carry secrets: only their
// length is logged.
#pragma once

#include <windows.h>

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>

class IpcCopydata : public QObject {
    Q_OBJECT

public:
    // Connects signalAcceptMessage to the parent's slot on_acceptMessage(const QString&).
    explicit IpcCopydata(QObject* parent);
    // Destroys the window, so that no late message reaches a freed object.
    ~IpcCopydata() override;

    void setClientClassName(const std::wstring& name) { m_clientClassName = name; }
    void setClientWindowName(const std::wstring& name) { m_clientWindowName = name; }
    void setRemoteClassName(const std::wstring& name) { m_remoteClassName = name; }
    void setRemoteWindowName(const std::wstring& name) { m_remoteWindowName = name; }
    void setCopydataFormat(uint32_t format) { m_format = format; }
    // Off until set: texts are then taken only from a window of the remote class.
    void setSenderClassChecked(bool checked) { m_checkSenderClass = checked; }

    void createClientWindow();
    void destroyClientWindow();
    // Blocks for up to 3000 ms on a remote application that does not answer.
    bool sendMessageIpc(const std::string& msg);

    HWND clientWindow() const { return m_hwnd; }

signals:
    void signalAcceptMessage(QString msg);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool _isFromRemoteClass(HWND sender) const;

    HWND m_hwnd = nullptr;
    uint32_t m_format = 0;
    std::wstring m_clientClassName;
    std::wstring m_clientWindowName;
    std::wstring m_remoteClassName;
    std::wstring m_remoteWindowName;
    bool m_classRegistered = false;
    bool m_checkSenderClass = false;
    QMetaObject::Connection m_parentConnection;
};
