// The storage's direct calls by host and key, and its dumps. Each works on the database
// alone: the site objects are left as they are, and a pending change that the call makes
// stale is dropped, so that the next commit cannot write it over the newer row.
#include <QChar>

#include "roomweb/core/logrecord.h"
#include "roomweb/core/perfscope.h"
#include "roomweb/pages/localstorage/lumolocalstorage.h"
#include "roomweb/pages/localstorage/storagesql.h"

using namespace lumo::storage;

namespace {
const char* const kTag = "localstorage";
}  // namespace

int LumoLocalStorage::setItem(QString host, QString key, QString value) {
    PERF_SCOPE(1, "LumoLocalStorage::setItem", "");
    _dropPending(host, key);
    if (!m_db || !_ensureTable(host))
        return -1;
    Statement insert(*m_sqlite);
    const int ret = insert.prepare(m_db, insertStatement(m_tablesByHost.value(host)));
    if (ret != 0) {
        LUMO_LOG(kTag, 1) << "fun_prepare error, ret=" << ret;
        return ret;
    }
    const int step = _insert(insert.get(), key, value);
    if (step != SQLITE_DONE)
        LUMO_LOG(kTag, 1) << "insert error, ret=" << step;
    // A value that could not be bound was never run, so finalizing reports nothing.
    const int finalized = insert.finalize();
    return finalized == 0 && step != SQLITE_DONE ? step : finalized;
}

QString LumoLocalStorage::getItem(QString host, QString key) {
    PERF_SCOPE(1, "LumoLocalStorage::getItem", "");
    if (!m_db || !_ensureTable(host))
        return QString(QChar(0xFFFF));
    const QString sql = QStringLiteral("SELECT itemvalue FROM ") + m_tablesByHost.value(host) +
                        QStringLiteral(" WHERE itemkey = ?;");
    const QByteArray keyBytes = key.toUtf8();
    Statement select(*m_sqlite);
    QString result;
    int ret = select.prepare(m_db, sql);
    if (ret == 0)
        ret = m_sqlite->sqlite3_bind_text(select.get(), 1, keyBytes.constData(), keyBytes.size(),
                                          SQLITE_STATIC);
    if (ret == 0) {
        while ((ret = m_sqlite->sqlite3_step(select.get())) == SQLITE_ROW) {
            if (qstrcmp(m_sqlite->sqlite3_column_name(select.get(), 0), "itemvalue") == 0)
                result = columnText(*m_sqlite, select.get(), 0);
        }
    }
    if (ret != SQLITE_DONE)
        LUMO_LOG(kTag, 1) << sqlFailure(sql, m_sqlite->sqlite3_errmsg(m_db), ret);
    return result;
}

// A host whose table was neither made nor found by this storage has no table name, and
// the statement fails on the empty name.
int LumoLocalStorage::removeItem(QString host, QString key) {
    PERF_SCOPE(1, "LumoLocalStorage::removeItem", "");
    _dropPending(host, key);
    if (!m_db)
        return -1;
    const QString sql = QStringLiteral("DELETE FROM ") + m_tablesByHost.value(host) +
                        QStringLiteral(" WHERE itemkey = ?;");
    const QByteArray keyBytes = key.toUtf8();
    Statement remove(*m_sqlite);
    int ret = remove.prepare(m_db, sql);
    if (ret == 0)
        ret = m_sqlite->sqlite3_bind_text(remove.get(), 1, keyBytes.constData(), keyBytes.size(),
                                          SQLITE_STATIC);
    if (ret == 0)
        ret = m_sqlite->sqlite3_step(remove.get());
    if (ret == SQLITE_DONE)
        return remove.finalize();
    LUMO_LOG(kTag, 1) << sqlFailure(sql, m_sqlite->sqlite3_errmsg(m_db), ret);
    return ret;
}

int LumoLocalStorage::clear(QString host) {
    PERF_SCOPE(1, "LumoLocalStorage::clear", "");
    m_pendingByHost.remove(host);
    if (!m_db)
        return -1;
    return _sqliteExecNoQuery(QStringLiteral("DELETE FROM ") + m_tablesByHost.value(host) +
                              QStringLiteral("; "));
}

QVariantMap LumoLocalStorage::dumpHosts() {
    QVariantMap hosts;
    for (const QString& table : _dumpTables())
        hosts.insert(table, hostOfTable(table));
    return hosts;
}

QVariantMap LumoLocalStorage::dumpHostValues(QString host) {
    const QSharedPointer<QObject> site = getStorage(host);
    QVariantMap values;
    for (const QByteArray& name : site->dynamicPropertyNames())
        values.insert(QString::fromUtf8(name), site->property(name.constData()));
    values.insert(QStringLiteral("ObjectName"), host);
    return values;
}
