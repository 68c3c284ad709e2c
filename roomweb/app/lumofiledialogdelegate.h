// Opens the file dialog of pages that ask for the teaching file types (first accept
// filter "lumoedu/*"); every other request is left to CEF. Made, handed to the CEF core
// and deleted by the app; called on the GUI thread.
#pragma once

#include <QStringList>
#include <functional>

#include "lumocefcore/coreapp.h"

class QWidget;

class LumoFileDialogDelegate : public client::FileDialogDelegate {
public:
    // Asks the user for files: (parent, caption, start folder, filter) to the chosen
    // paths, empty when cancelled.
    using PickFiles =
        std::function<QStringList(QWidget*, const QString&, const QString&, const QString&)>;

    // Without a picker the multiple-file open dialog of Qt is used.
    explicit LumoFileDialogDelegate(PickFiles pickFiles = {});
    ~LumoFileDialogDelegate() override;

    bool onFileDialog(client::CefBrowserRef* browser, int mode, const std::u16string& title,
                      const std::u16string& defaultPath,
                      const std::vector<std::u16string>& acceptFilters,
                      client::FileDialogCallback* callback) override;

private:
    PickFiles m_pickFiles;
};
