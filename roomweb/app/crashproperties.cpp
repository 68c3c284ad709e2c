/*
 * Converts each Qt string to a wide C string and hands it to the matching crash-report wrapper;
 * each temporary lives until that call returns.
 */
#include "roomweb/app/crashproperties.h"

#include "roomweb/app/crashreportbinding.h"

void setCrashCustomProperty(const QString& key, const QString& value) {
    crashreport::SetCustomProperty(key.toStdWString().c_str(), value.toStdWString().c_str());
}

void setCrashProductNameAndId(const QString& name, const QString& id) {
    crashreport::SetProductNameAndId(name.toStdWString().c_str(), id.toStdWString().c_str());
}

void setCrashProductVer(const QString& version) {
    crashreport::SetProductVer(version.toStdWString().c_str());
}
