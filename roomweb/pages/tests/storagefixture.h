// Per-site storage over the usual stand-in client, its database in a folder of the
// test's own, and a connection of the test's own to the same database file for looking
// at what was written (and for holding locks against the storage).
#pragma once

#include <sqlite3.h>

#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "kzutility/testing.h"
#include "roomweb/pages/localstorage/lumolocalstorage.h"
#include "tests/support/clientfixture.h"

// A plain connection to a database file.
class RawDatabase {
public:
    explicit RawDatabase(const QString& path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    ~RawDatabase() { sqlite3_close(m_db); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    int exec(const QString& sql) {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    // The rows of a query, each as its columns joined by '|'.
    QStringList rows(const QString& sql) {
        QStringList out;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != 0)
            return {QStringLiteral("<error %1>").arg(sqlite3_errmsg(m_db))};
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(statement); ++i) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                columns << (text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, i))
                                 : QStringLiteral("NULL"));
            }
            out << columns.join(QLatin1Char('|'));
        }
        sqlite3_finalize(statement);
        return out;
    }
    // The table's rows as "key=value", by key.
    QStringList items(const QString& table) {
        QStringList out;
        for (const QString& row :
             rows(QStringLiteral("SELECT itemkey || '=' || ifnull(itemvalue, 'NULL') FROM '%1' "
                                 "ORDER BY itemkey")
                      .arg(table)))
            out << row;
        return out;
    }
    QStringList tables() {
        return rows(
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    }

private:
    sqlite3* m_db = nullptr;
};

class StorageTest : public ClientTest {
protected:
    StorageTest() {
        kzutility::testing::setCachePath(cachePath().toStdWString());
        reopen();
    }

    // The client's cache folder, as GetCachePath answers it (no trailing separator).
    QString cachePath() const { return dir.filePath(QStringLiteral("cache")); }
    QString databasePath(uint64_t uid = kMyUid) const {
        return cachePath() + QStringLiteral(".cache2/storage/localstorage_%1.lumodb").arg(uid);
    }
    void useRecordingSqlite() {
        kzutility::testing::substituteLibrary(L"sqlite3.DLL", kzutility::testing::kSqliteShim);
    }
    // The statements run by SQLite since the last clear: every exec and every step.
    static std::vector<std::string> executed() {
        std::vector<std::string> out;
        for (const auto& call : kzutility::testing::sqlCalls()) {
            if (call.function != "sqlite3_prepare_v2")
                out.push_back(call.sql);
        }
        return out;
    }
    static std::vector<std::string> prepared() {
        std::vector<std::string> out;
        for (const auto& call : kzutility::testing::sqlCalls()) {
            if (call.function == "sqlite3_prepare_v2")
                out.push_back(call.sql);
        }
        return out;
    }
    // A storage as a channel entry makes it; the previous one goes first.
    LumoLocalStorage* reopen() {
        storage.reset();
        storage = std::make_unique<LumoLocalStorage>();
        return storage.get();
    }

    QTemporaryDir dir;
    std::unique_ptr<LumoLocalStorage> storage;
};
