// The CEF wrapper's core app: one per process, with the signal object that relays the
// browsers' navigation events.
#pragma once

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <string>
#include <vector>

#include "lumocefcore/appoptions.h"
#include "lumocefcore/browser.h"

class IKZComRoot;

namespace client {

// A counted object of the CEF side. A pointer handed to a delegate carries one
// reference, which the delegate gives back with release().
class CefCounted {
public:
    virtual void addRef() = 0;
    virtual void release() = 0;

protected:
    virtual ~CefCounted() = default;
};

class CefBrowserRef : public CefCounted {
public:
    virtual int identifier() = 0;
};

// The answer to a file dialog request; exactly one of the two is called.
class FileDialogCallback : public CefCounted {
public:
    // The chosen paths, as CEF strings (UTF-16).
    virtual void Continue(const std::vector<std::u16string>& paths) = 0;
    virtual void Cancel() = 0;
};

// Answers a page's file-open request in place of the default dialog.
class FileDialogDelegate {
public:
    virtual ~FileDialogDelegate() = default;
    // True when the request was handled here; false lets CEF show its own dialog.
    virtual bool onFileDialog(CefBrowserRef* browser, int mode, const std::u16string& title,
                              const std::u16string& defaultPath,
                              const std::vector<std::u16string>& acceptFilters,
                              FileDialogCallback* callback) = 0;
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
    // Window ids are made unique across the client's processes from the mode and the uid:
    // the OSR host's ids (osr true) never meet the client process's; all stay below 2^31.
    void setWinIdGeneratorModeAndParam(bool enabled, bool osr, quint64 uid);
    void setFileDailogDelegate(client::FileDialogDelegate* delegate);
    client::FileDialogDelegate* fileDialogDelegate() const { return m_fileDialogDelegate; }
    LumoCefSignalObject* getSignalObject() { return &m_signalObject; }
    // A browser in a window of its own (not docked anywhere). The core keeps it too, until
    // it is closed, so that it lives while nobody else holds it; null when it could not
    // be made.
    QSharedPointer<LumoCefBrowser> createPopupBrowser(const BrowserWindowOptions& options);
    // The value that puts a browser asked for with the OSR flag into OSR browser mode.
    int getOsrBrowserModeValue() const;
    // The remote-debugging port, 0 when debugging is off.
    int debugPort() const;
    // A number of the wrapper's own configuration; 0 when unset. Thread-safe.
    int configValue(const char* key) const;

    // Start-up. init answers a negative number in the browser process and the exit code
    // of the process in a CEF sub-process (one with "--type=" on its command line).
    int init(const LumoCefAppOptions& options);
    // Runs the process's message loop wherever CEF needs one run.
    void setMsgLoopFunc(void (*loop)());
    // An argument for the command line of every CEF sub-process.
    void appendCmdArg(const QString& arg);
    void enableOsr();
    // Resources of pages are fetched through the client; null leaves it without.
    void initUrlResourceFetcher(IKZComRoot* root);
    // Requests for the origin `url` are answered from the folder `local`.
    void mapLocalResource(const QString& local, const QString& url);
    // Answered from the folder registered for `url` no longer (URL first, as the
    // wrapper takes it).
    void unmapLocalResource(const QString& url, const QString& local);
    // The local file that holds the cached copy of `url`; empty when none is cached.
    QString urlToLocalResource(const QString& url) const;
    // The live browser of that id; null when there is none.
    LumoCefBrowser* getBrowserByCefId(int cefBrowserId) const;
    LumoCefBrowser* getBrowserByWindowId(int windowId) const;
    // The live browsers, in the order they were made.
    QList<LumoCefBrowser*> getBrowsers() const;

signals:
    void browserCreated(int cefBrowserId);
    void browserClosed(int cefBrowserId);

private:
    LumoCefCoreApp() = default;

    LumoCefSignalObject m_signalObject;
    client::FileDialogDelegate* m_fileDialogDelegate = nullptr;
};
