// Properties of the client's crash reporter, and the texts this library names itself
// by in crash reports. A call is skipped while the reporter's library or the function
// is missing.
#pragma once

#include <QString>

void setCrashCustomProperty(const QString& key, const QString& value);
void setCrashProductNameAndId(const QString& name, const QString& id);
void setCrashProductVer(const QString& version);

// The name of the folder holding this library; "0" when there is none.
QString moduleFolderName();
// "_" and the value of "--type=" on the process command line; empty without it.
QString cefProcessTypeSuffix();
// The version of the web component: the name of the folder holding this library, as
// "a.b.c.0" below 2100000000 and as plain decimal from there on.
QString componentVersionText();
