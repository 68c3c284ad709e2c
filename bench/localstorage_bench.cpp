// The storage's commit of 10,000 items changed through the site objects of 10 sites, next
// to raw SQLite writing the same rows: in one transaction, through one prepared INSERT OR
// REPLACE per table made once and reused, from texts already in UTF-8. Between rounds (not
// timed) every item is changed again, to the other of two values.
//
// Once with both databases in a temporary folder on disk, where the sync at COMMIT costs
// both sides the same and hides part of the difference, and once with both in a folder on
// tmpfs, where the storage's own work (binding, converting, its pending items) shows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QSharedPointer>
#include <QTemporaryDir>
#include <vector>

#include "bench/qtapplication.h"
#include "bench/sidebyside.h"
#include "kzutility/testing.h"
#include "roomweb/pages/localstorage/lumolocalstorage.h"
#include "roomweb/pages/localstorage/storagesql.h"

namespace {

constexpr int kSites = 10;
constexpr int kItemsPerSite = 1000;

struct Items {
    Items() {
        for (int s = 0; s < kSites; ++s)
            hosts << QStringLiteral("site%1.lumo.example").arg(s);
        for (int k = 0; k < kItemsPerSite; ++k) {
            keys.push_back(QStringLiteral("preference.%1").arg(k).toUtf8());
            for (int v = 0; v < 2; ++v)
                values[v].push_back(QStringLiteral("value %1 of round kind %2").arg(k).arg(v));
        }
    }
    QStringList hosts;
    std::vector<QByteArray> keys;
    std::vector<QString> values[2];
};

// The same tables in a database of their own, written as directly as SQLite allows.
class RawWriter {
public:
    RawWriter(const QString& path, const Items& items) : m_items(items) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        for (const QString& host : items.hosts) {
            const QString table = lumo::storage::tableNameOf(host);
            sqlite3_exec(m_db, lumo::storage::createTableStatement(table).toUtf8().constData(),
                         nullptr, nullptr, nullptr);
            sqlite3_stmt* insert = nullptr;
            sqlite3_prepare_v2(m_db, lumo::storage::insertStatement(table).toUtf8().constData(), -1,
                               &insert, nullptr);
            m_inserts.push_back(insert);
        }
        for (int v = 0; v < 2; ++v) {
            for (const QString& value : items.values[v])
                m_values[v].push_back(value.toUtf8());
        }
    }
    ~RawWriter() {
        for (sqlite3_stmt* insert : m_inserts)
            sqlite3_finalize(insert);
        sqlite3_close(m_db);
    }

    void write(int kind) {
        sqlite3_exec(m_db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        for (sqlite3_stmt* insert : m_inserts) {
            for (size_t k = 0; k < m_items.keys.size(); ++k) {
                const QByteArray& key = m_items.keys[k];
                const QByteArray& value = m_values[kind][k];
                sqlite3_bind_text(insert, 1, key.constData(), key.size(), SQLITE_STATIC);
                sqlite3_bind_text(insert, 2, value.constData(), value.size(), SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
        sqlite3_exec(m_db, "COMMIT TRANSACTION;", nullptr, nullptr, nullptr);
    }

private:
    const Items& m_items;
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_inserts;
    std::vector<QByteArray> m_values[2];
};

// `dir` is where both databases go.
void commitItems(benchmark::State& state, const QTemporaryDir& dir) {
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    bench::ensureApplication();
    kzutility::testing::setCachePath(dir.filePath("cache").toStdWString());
    const Items items;
    LumoLocalStorage storage;
    std::vector<QSharedPointer<QObject>> sites;
    for (const QString& host : items.hosts)
        sites.push_back(storage.getStorage(host));
    RawWriter raw(dir.filePath("raw.db"), items);
    const auto change = [&](int kind) {
        for (const QSharedPointer<QObject>& site : sites) {
            for (size_t k = 0; k < items.keys.size(); ++k)
                site->setProperty(items.keys[k].constData(), items.values[kind][k]);
        }
    };
    // The first commit makes the rows: both sides measure replacing them.
    change(1);
    storage.on_commitToDB_timeout();
    raw.write(1);
    change(0);
    bench::sideBySideRounds(
        state, 1, [&](size_t) { storage.on_commitToDB_timeout(); },
        [&](size_t round) { raw.write(int(round % 2)); },
        [&](size_t round) { change(int((round + 1) % 2)); });
    state.SetItemsProcessed(int64_t(state.iterations()) * kSites * kItemsPerSite);
}

void BM_StorageCommit10kItemsOf10Sites_vsRawPreparedInserts(benchmark::State& state) {
    commitItems(state, QTemporaryDir());
}
BENCHMARK(BM_StorageCommit10kItemsOf10Sites_vsRawPreparedInserts)->UseManualTime();

void BM_StorageCommit10kItemsOf10Sites_OnTmpfs_vsRawPreparedInserts(benchmark::State& state) {
    commitItems(state, QTemporaryDir(QStringLiteral("/dev/shm/roomweb_bench-XXXXXX")));
}
BENCHMARK(BM_StorageCommit10kItemsOf10Sites_OnTmpfs_vsRawPreparedInserts)->UseManualTime();

}  // namespace
