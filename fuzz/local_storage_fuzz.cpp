// The storage's reading of its database file, whose tables any program may have made,
// and its writing of what pages give.
// Input: a count of tables, each as a name (bytes), a byte whose low bit chooses the
// storage's columns or foreign ones, and a count of rows of key and value (bytes); then a
// host, a key and a value as UTF-8.
// Promises: opening the database makes or drops no table; every table is listed by its
// name (read as UTF-8); a site table's rows become its site object's items; the page's item
// round-trips through the database and through a new storage's site object, unless a foreign table
// holds the host's name.
#include <sqlite3.h>

#include <QDir>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/support/fuzzing.h"
#include "kzutility/testing.h"
#include "roomweb/pages/localstorage/lumolocalstorage.h"
#include "roomweb/pages/localstorage/storagesql.h"

namespace {

struct Table {
    std::string name;
    bool ours = false;
    std::vector<std::pair<std::string, std::string>> rows;
};

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), int(bytes.size()));
}

QStringList tablesOf(sqlite3* db) {
    QStringList names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// Makes what it can of the tables; answers the names made.
std::vector<Table> makeTables(sqlite3* db, std::vector<Table> tables) {
    std::vector<Table> made;
    for (Table& t : tables) {
        std::string quoted = "\"";
        for (char c : t.name) {
            if (c == '"')
                quoted += '"';
            if (c)
                quoted += c;
        }
        quoted += '"';
        const std::string columns = t.ours ? "(itemkey text PRIMARY KEY, itemvalue text)"
                                           : "(itemkey text PRIMARY KEY, other text)";
        if (sqlite3_exec(db, ("CREATE TABLE " + quoted + columns).c_str(), nullptr, nullptr,
                         nullptr) != 0)
            continue;
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, ("INSERT OR REPLACE INTO " + quoted + " VALUES (?, ?)").c_str(), -1,
                           &insert, nullptr);
        for (const auto& row : t.rows) {
            sqlite3_bind_text(insert, 1, row.first.data(), int(row.first.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, row.second.data(), int(row.second.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        t.name.erase(std::remove(t.name.begin(), t.name.end(), '\0'), t.name.end());
        made.push_back(t);
    }
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    std::vector<Table> wanted(input.below(5));
    for (Table& t : wanted) {
        t.name = input.shortBytes();
        t.ours = input.flag();
        t.rows.resize(input.below(5));
        for (auto& row : t.rows)
            row = {input.shortBytes(), input.shortBytes()};
    }
    const QString host = text(input.shortBytes());
    const QString key = text(input.shortBytes());
    const QString value = text(input.rest());

    QTemporaryDir dir;
    kzutility::testing::setCachePath(dir.filePath("cache").toStdWString());
    const QString file = dir.filePath("cache.cache2/storage/localstorage_0.lumodb");
    QDir().mkpath(dir.filePath("cache.cache2/storage"));
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    const std::vector<Table> tables = makeTables(db, wanted);
    const QStringList before = tablesOf(db);

    // A foreign table under the name of the host's own (SQLite ignores the case of ASCII
    // letters in names) takes no items.
    const QString own = QString::fromLatin1(lumo::storage::base64Of(host)).toLower();
    bool writable = true;
    for (const Table& t : tables)
        writable = writable && (t.ours || text(t.name).toLower() != own);
    {
        LumoLocalStorage storage;
        FUZZ_CHECK(tablesOf(db) == before, "tables changed by opening");
        const QVariantMap hosts = storage.dumpHosts();
        // Names that are not UTF-8 may read as the same text.
        const int names = QSet<QString>(before.begin(), before.end()).size();
        FUZZ_CHECK(hosts.size() == names, hosts.size() << " hosts of " << names);
        for (const Table& t : tables) {
            const QString name = text(t.name);
            const QString site = lumo::storage::hostOfTable(name);
            if (!t.ours || lumo::storage::tableNameOf(site) != lumo::storage::quotedTableName(name))
                continue;
            // An item is the property named by its key's UTF-8 bytes up to the first NUL.
            // Names that rows share, and the object's own name, are left out.
            QMap<QString, QString> expected;
            QSet<QString> shared;
            for (const auto& row : t.rows) {
                const QString k = text(row.first.substr(0, row.first.find('\0')));
                if (expected.contains(k))
                    shared.insert(k);
                expected.insert(k, text(row.second));
            }
            const QVariantMap values = storage.dumpHostValues(site);
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                if (shared.contains(it.key()) || it.key() == "objectName")
                    continue;
                FUZZ_CHECK(values.value(it.key()).toString() == it.value(),
                           "item " << fuzz::printable(it.key().toStdString()) << " of "
                                   << fuzz::printable(t.name));
            }
        }
        if (writable) {
            FUZZ_CHECK(storage.setItem(host, key, value) == 0, "setItem");
            FUZZ_CHECK(storage.getItem(host, key) == value, "getItem");
        }
    }
    sqlite3_close(db);
    if (writable && !key.contains(QChar(0)) && key != "objectName") {
        LumoLocalStorage storage;
        FUZZ_CHECK(storage.getStorage(host)->property(key.toUtf8().constData()).toString() == value,
                   "the item in a new storage's site object");
    }
    return 0;
}
