/*
 * Answers CEF file dialogs whose first accept filter is the teaching filter with a Qt multi-file
 * picker for slides, images and media, and leaves every other dialog to CEF's default handling.
 * The picker can be given through the constructor; without one, QFileDialog::getOpenFileNames is
 * used.
 */
#include "roomweb/app/lumofiledialogdelegate.h"

#include <QApplication>
#include <QFileDialog>

namespace {

const char16_t kTeachingFilter[] = u"lumoedu/*";

// Gives back the reference the caller handed over, on every path out.
template <typename T>
struct ReleaseOnExit {
    T* object;
    ~ReleaseOnExit() {
        if (object)
            object->release();
    }
};

}  // namespace

LumoFileDialogDelegate::LumoFileDialogDelegate(PickFiles pickFiles)
    : m_pickFiles(std::move(pickFiles)) {
    if (!m_pickFiles) {
        m_pickFiles = [](QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) {
            return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
        };
    }
}

LumoFileDialogDelegate::~LumoFileDialogDelegate() = default;

bool LumoFileDialogDelegate::onFileDialog(client::CefBrowserRef* browser, int,
                                          const std::u16string&, const std::u16string&,
                                          const std::vector<std::u16string>& acceptFilters,
                                          client::FileDialogCallback* callback) {
    // The guards are made before the first return, so both references are released on the
    // unhandled path too.
    ReleaseOnExit<client::CefBrowserRef> browserRef{browser};
    ReleaseOnExit<client::FileDialogCallback> callbackRef{callback};
    if (acceptFilters.empty() || acceptFilters.front() != kTeachingFilter)
        return false;

    const QString caption = QApplication::translate("LumoFileDialogDelegate", "Open File");
    const QString filter =
        QApplication::translate("LumoFileDialogDelegate", "PPT Images Media (%1)")
            .arg(QStringLiteral("*.ppt *.pptx *.png *.jpg *.jpeg *.mp4 *.avi *.mpeg *.mpg *.rmvb "
                                "*.rm *.mov *.wmv *.flv *.mp3 *.wma *.wav *.aac *.ra *.midi"));
    const QStringList files = m_pickFiles(QApplication::activeWindow(), caption, QString(), filter);
    // With no callback the choice is dropped, but the dialog still counts as handled.
    if (!callback)
        return true;
    if (files.isEmpty()) {
        // Closing the picker or choosing nothing cancels the page's request.
        callback->Cancel();
    } else {
        std::vector<std::u16string> paths;
        paths.reserve(size_t(files.size()));
        for (const QString& f : files)
            paths.push_back(f.toStdU16String());
        callback->Continue(paths);
    }
    return true;
}
