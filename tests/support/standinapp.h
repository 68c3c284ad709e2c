// An app for tests of the objects below it, as they see it through lumo::AppContext: it
// becomes the current app for its life, is joined while `joined`, answers `frame` as the
// channel's frame window and records the main window's activations; every other answer
// is empty. A test that needs another answer derives and overrides it.
#pragma once

#include <QColor>
#include <QFuture>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "roomweb/host/appcontext.h"

class StandInApp : public lumo::AppContext {
public:
    StandInApp() { setCurrent(this); }
    ~StandInApp() override { setCurrent(nullptr); }

    comptr<IKZComRoot> comRoot() const override { return {}; }
    bool isChannelJoined() const override { return joined; }
    bool isOsr() const override { return false; }
    QString rootText() const override { return {}; }
    QString infoText() const override { return {}; }
    QStringList mappedResourceDirs() const override { return {}; }
    int debugPort() const override { return 0; }
    QString configValue(const QString&) const override { return {}; }
    GexFrameWindow* channelFrameWindow() const override { return frame; }
    HWND channelWindowHandle() const override { return nullptr; }
    bool isMainWidgetFocused() const override { return false; }
    void activateMainWindow(bool simulateClick) override { activations.append(simulateClick); }
    void setBrowserBackgroundColor(const QColor&) override {}
    QSharedPointer<LumoCefBrowser> mainBrowser() const override { return {}; }
    void focusBrowser() override {}
    void setCefMainWindowShow(bool) override {}
    void closeCefWeb() override {}
    QSharedPointer<LumoCefBrowser> createPopupBrowser(const QString&,
                                                      const BrowserWindowOptions&) override {
        return {};
    }
    QFuture<QVariantMap> openBrowserWindow(QVariantMap, bool) override { return {}; }
    void cachePopupWindowIds(int, quint32) override {}
    void checkOsrProcess() override {}
    void notifyHostExit() override {}
    void closePopupWindows() override {}
    void addMovingSnapWindows(const QVariantList&) override {}
    void applyWindowIdList(const QVariantList&) override {}
    LumoRemoteWindowServiceWrapper* remoteWindowWrapper() const override { return nullptr; }

    bool joined = true;
    GexFrameWindow* frame = nullptr;
    // activateMainWindow's argument per call: true when it simulated a click.
    QList<bool> activations;
};
