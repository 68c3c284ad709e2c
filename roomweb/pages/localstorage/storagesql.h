// The storage's SQL texts and its small SQLite helpers. A site's table is named by the
// Base64 text of the host's UTF-8 bytes, which has no quote in it, so that any host is
// safe inside the single quotes; keys and values are always bound.
#pragma once

#include <QByteArray>
#include <QString>

#include "roomweb/pages/localstorage/csqlitewrapper.h"

namespace lumo::storage {

// The Base64 text of the host's UTF-8 bytes.
QByteArray base64Of(const QString& host);
// The host's table name as statements write it: its Base64 text in single quotes.
QString tableNameOf(const QString& host);
// A table name from the database (bare) as statements write it.
QString quotedTableName(const QString& table);
// The host a bare table name stands for.
QString hostOfTable(const QString& table);

QString createTableStatement(const QString& quotedTable);
QString insertStatement(const QString& quotedTable);

// "sql=<sql>, error=<message>, ret=<code>".
QString sqlFailure(const QString& sql, const char* message, int ret);
// A column of the current row as text: exact bytes, and an empty (not null) text for an
// empty value; null for SQL NULL.
QString columnText(CSqliteWrapper& api, sqlite3_stmt* statement, int column);

// A prepared statement, finalized when it goes unless finalized before.
class Statement {
public:
    explicit Statement(CSqliteWrapper& api) : m_api(api) {}
    ~Statement() { finalize(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // The SQLite result code; SQLITE_MISUSE when the text holds no statement.
    int prepare(sqlite3* db, const QString& sql);
    sqlite3_stmt* get() const { return m_statement; }
    // The result of the statement's last run (0 when it had none or succeeded).
    int finalize();

private:
    CSqliteWrapper& m_api;
    sqlite3_stmt* m_statement = nullptr;
};

}  // namespace lumo::storage
