// The CEF wrapper's core app: one per process, with the signal object that relays the
// browsers' navigation events.
#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "lumocefcore/browser.h"

namespace client {

// Answers a page's file-open request in place of the default dialog.
class FileDialogDelegate {
public:
    virtual ~FileDialogDelegate() = default;
};

}  // namespace client

// Relays the navigation events of every browser of the process.
class LumoCefSignalObject : public QObject {
    Q_OBJECT
signals:
    void onBeforeBrowse(int browserId, qint64 frameId, const QString& url, bool userGesture,
                        bool isRedirect);
    void onLoadStart(int browserId, qint64 frameId, int transitionType, const QString& url);
    void onLoadEnd(int browserId, qint64 frameId, int httpStatusCode, const QString& url);
    void onLoadError(int browserId, qint64 frameId, int errorCode, const QString& errorText,
                     const QString& failedUrl);
    void onCertificateError(int browserId, qint64 frameId, int certError,
                            const QString& requestUrl);
    void onRenderProcessTerminated(int browserId, qint64 frameId, int errorCode,
                                   const QString& errorText, const QString& failedUrl);
};

class LumoCefCoreApp : public QObject {
    Q_OBJECT
public:
    static LumoCefCoreApp* getInstance();

    void quit();
    void uninit();
    // Window ids are made unique across the client's processes from the mode and the uid.
    void setWinIdGeneratorModeAndParam(bool enabled, bool osr, quint64 uid);
    void setFileDailogDelegate(client::FileDialogDelegate* delegate);
    client::FileDialogDelegate* fileDialogDelegate() const { return m_fileDialogDelegate; }
    LumoCefSignalObject* getSignalObject() { return &m_signalObject; }
    // A browser in a window of its own (not docked anywhere).
    QSharedPointer<LumoCefBrowser> createPopupBrowser(const BrowserWindowOptions& options);
    // The remote-debugging port, 0 when debugging is off.
    int debugPort() const;
    // A number of the wrapper's own configuration; 0 when unset. Thread-safe.
    int configValue(const char* key) const;

signals:
    void browserCreated(int cefBrowserId);

private:
    LumoCefCoreApp() = default;

    LumoCefSignalObject m_signalObject;
    client::FileDialogDelegate* m_fileDialogDelegate = nullptr;
};
