// Opens the file dialog of pages that ask for the teaching file types; handed to the
// CEF core by the app.
#pragma once

#include "lumocefcore/coreapp.h"

class LumoFileDialogDelegate : public client::FileDialogDelegate {
public:
    LumoFileDialogDelegate() = default;
};
