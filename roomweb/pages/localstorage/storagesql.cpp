/*
 * Builds the storage's SQL texts and its table names from hosts, and wraps two repeated SQLite
 * chores: reading a column as text and owning one prepared statement. Table names decode back to
 * hosts, so re-encoding a stored name and comparing it with the quoted name tells the storage's
 * own tables from others.
 */
#include "roomweb/pages/localstorage/storagesql.h"

#include "roomweb/core/lumoutils.h"

namespace lumo::storage {

QByteArray base64Of(const QString& host) {
    const QByteArray utf8 = host.toUtf8();
    return QByteArray::fromStdString(
        lumoutils::base64Encode(utf8.constData(), static_cast<size_t>(utf8.size())));
}

QString tableNameOf(const QString& host) {
    // Latin-1 suffices, since Base64 text is ASCII.
    return quotedTableName(QString::fromLatin1(base64Of(host)));
}

QString quotedTableName(const QString& table) {
    return QLatin1Char('\'') + table + QLatin1Char('\'');
}

QString hostOfTable(const QString& table) {
    return QString::fromStdString(lumoutils::base64Decode(table.toStdString()));
}

QString createTableStatement(const QString& quotedTable) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quotedTable + QLatin1Char('(') +
           QStringLiteral("%1 text PRIMARY KEY, %2 text")
               .arg(QLatin1String("itemkey"), QLatin1String("itemvalue")) +
           QStringLiteral(");");
}

QString insertStatement(const QString& quotedTable) {
    return QStringLiteral("INSERT OR REPLACE INTO ") + quotedTable +
           QStringLiteral(" (itemkey, itemvalue)VALUES(?, ?);");
}

QString sqlFailure(const QString& sql, const char* message, int ret) {
    return QStringLiteral("sql=") + sql + QStringLiteral(", error=") +
           QString::fromUtf8(message ? message : "") + QStringLiteral(", ret=") +
           QString::number(ret);
}

QString columnText(CSqliteWrapper& api, sqlite3_stmt* statement, int column) {
    if (!api.sqlite3_column_text)
        return QString();
    const auto* text = reinterpret_cast<const char*>(api.sqlite3_column_text(statement, column));
    if (!text)
        return QString();
    // Read after the text call, so it counts the UTF-8 bytes just produced; zero bytes with a
    // non-null text is an empty value, kept apart from NULL.
    const int bytes = api.sqlite3_column_bytes(statement, column);
    return bytes > 0 ? QString::fromUtf8(text, bytes) : QString(QLatin1String(""));
}

int Statement::prepare(sqlite3* db, const QString& sql) {
    // Drops any statement held before, so one object can be prepared again.
    finalize();
    const QByteArray bytes = sql.toUtf8();
    const int ret =
        m_api.sqlite3_prepare_v2(db, bytes.constData(), bytes.size(), &m_statement, nullptr);
    if (ret != 0)
        return ret;
    // A text with no statement succeeds with a null handle; SQLITE_MISUSE keeps callers from
    // stepping it.
    return m_statement ? 0 : SQLITE_MISUSE;
}

int Statement::finalize() {
    if (!m_statement)
        return 0;
    const int ret = m_api.sqlite3_finalize(m_statement);
    // Cleared so that the destructor's later finalize does nothing.
    m_statement = nullptr;
    return ret;
}

}  // namespace lumo::storage
