// A page's file-open request as the wrapper hands it to the delegate.
#include "lumocefcore/coreapp.h"
#include "lumocefcore/testing.h"

namespace {

class CountedBrowser final : public client::CefBrowserRef {
public:
    void addRef() override { ++refs; }
    void release() override { --refs; }
    int identifier() override { return 0; }
    int refs = 1;
};

class RecordingCallback final : public client::FileDialogCallback {
public:
    void addRef() override { ++refs; }
    void release() override { --refs; }
    void Continue(const std::vector<std::u16string>& paths) override {
        continued = true;
        for (const auto& p : paths)
            this->paths << QString::fromStdU16String(p);
    }
    void Cancel() override { cancelled = true; }
    int refs = 1;
    bool continued = false;
    bool cancelled = false;
    QStringList paths;
};

}  // namespace

namespace lumocefcore::testing {

// The references are counted, not freed: the objects live on this stack, so a delegate
// that keeps or over-releases one shows up in the counts.
FileDialogResult requestFileDialog(const QStringList& acceptFilters, int mode) {
    FileDialogResult result;
    client::FileDialogDelegate* delegate = LumoCefCoreApp::getInstance()->fileDialogDelegate();
    if (!delegate)
        return result;
    CountedBrowser browser;
    RecordingCallback callback;
    std::vector<std::u16string> filters;
    for (const QString& f : acceptFilters)
        filters.push_back(f.toStdU16String());
    result.handled = delegate->onFileDialog(&browser, mode, u"", u"", filters, &callback);
    result.continued = callback.continued;
    result.cancelled = callback.cancelled;
    result.paths = callback.paths;
    result.browserRefs = browser.refs;
    result.callbackRefs = callback.refs;
    return result;
}

}  // namespace lumocefcore::testing
