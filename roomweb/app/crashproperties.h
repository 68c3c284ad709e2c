// Properties of the client's crash reporter. A call is skipped while the reporter's
// library or the function is missing.
#pragma once

#include <QString>

void setCrashCustomProperty(const QString& key, const QString& value);
void setCrashProductNameAndId(const QString& name, const QString& id);
void setCrashProductVer(const QString& version);
