#include "roomweb/jsapi/localstorage/lumolocalstorage.h"

LumoLocalStorage::LumoLocalStorage(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("lumoLocalStorage"));
}

// The database itself comes with the storage work; the commit point is already the one
// that the library's flush reaches by name.
void LumoLocalStorage::on_commitToDB_timeout() {
    ++m_commits;
}
