// The web component's version as its installation folder names it: the folder that holds
// a module is a number, printed dotted below 2100000000 and plain from there on.
#pragma once

#include <windows.h>

#include <QString>
#include <QtGlobal>

// The name of the folder that holds the module: the text behind the last backslash of
// the module's folder, else behind its last slash; "0" when there is neither.
QString moduleFolderName(HMODULE module);
// moduleFolderName read as an unsigned number; 0 when it is not one.
quint32 moduleFolderNumber(HMODULE module);
// Below 2100000000: "a.b.c.0" with n >> 16, bits 8 to 15 and bits 0 to 7; otherwise n.
QString quarnVersionText(quint32 n);
