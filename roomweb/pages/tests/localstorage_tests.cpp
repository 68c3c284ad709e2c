/*
 * Tests the per-user local storage, which keeps one SQLite file per user under the cache folder
 * and one table per site, named by the Base64 of the host's UTF-8. Pages reach a site through
 * getStorage, which returns a shared QObject whose dynamic properties record changes. These
 * changes stay pending until on_commitToDB_timeout writes them in one transaction. setItem,
 * getItem, removeItem and clear act on the database directly and drop pending changes they
 * override. The tests read the SQL through the recording SQLite, reopen the storage to check
 * persistence, and read the file through RawDatabase on a separate connection.
 */
#include <gtest/gtest.h>

#include <QChar>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QTimer>

#include "kzutility/testing.h"
#include "roomweb/app/exports.h"
#include "roomweb/app/roomwebapp.h"
#include "roomweb/pages/tests/storagefixture.h"
#include "tests/support/appfixture.h"
#include "tests/support/qtprint.h"

namespace kt = kzutility::testing;

namespace {

// kTable is the table that holds kHost's rows; dumpHosts maps it back to kHost.
const QString kHost = QStringLiteral("a.com");
const QString kTable = QStringLiteral("YS5jb20=");
// The exact text of the prepared insert, spacing included, since statements are compared as
// strings.
const std::string kInsert = "INSERT OR REPLACE INTO 'YS5jb20=' (itemkey, itemvalue)VALUES(?, ?);";

TEST_F(StorageTest, OneFilePerUserBesideTheCacheAndOneTablePerSite) {
    // The recording SQLite is chosen before reopen, so both the library load and the SQL calls are
    // captured.
    useRecordingSqlite();
    client.auth->uid = 123;
    reopen();
    EXPECT_TRUE(QFile::exists(cachePath() + ".cache2/storage/localstorage_123.lumodb"));
    const auto loads = kt::libraryLoads();
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back().name, L"sqlite3.DLL");
    // Only the default search directories may be used to load the library.
    EXPECT_EQ(loads.back().flags, DWORD(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS))
        << "the current folder is not searched";

    // Clearing after the open leaves only the calls made by setItem.
    kt::clearSqlCalls();
    EXPECT_EQ(storage->setItem(kHost, "k", "v"), 0);
    // The first write to a site creates its table, with the key as primary key, and then inserts
    // through the prepared statement.
    EXPECT_EQ(
        executed(),
        (std::vector<std::string>{
            "CREATE TABLE IF NOT EXISTS 'YS5jb20='(itemkey text PRIMARY KEY, itemvalue text);",
            kInsert}));
    EXPECT_EQ(prepared(), std::vector<std::string>{kInsert});
    EXPECT_EQ(storage->objectName(), "lumoLocalStorage");
}

TEST_F(StorageTest, SiteChangesAreWrittenTogetherAtTheCommit) {
    useRecordingSqlite();
    reopen();
    storage->setItem(kHost, "a", "0");
    QSharedPointer<QObject> site = storage->getStorage(kHost);
    EXPECT_EQ(storage->getStorage(kHost), site) << "one object per site";
    // The site object is also exposed as a storage property named by the table, pointing to the
    // same object.
    EXPECT_EQ(storage->property(kTable.toLatin1()).value<QObject*>(), site.data());
    EXPECT_EQ(site->objectName(), kHost);
    EXPECT_EQ(site->parent(), storage.get());
    // Ten changes to "a" collapse into one pending row that holds the last value, 10.
    for (int i = 1; i <= 10; ++i)
        site->setProperty("a", i);
    site->setProperty("b", "x");
    // Property changes stay pending and getItem reads the database, so "a" still reads "0" and "b"
    // reads null.
    EXPECT_EQ(storage->getItem(kHost, "a"), "0") << "the database is read, not the object";
    EXPECT_TRUE(storage->getItem(kHost, "b").isNull());
    EXPECT_EQ(site->property("a").toInt(), 10);

    kt::clearSqlCalls();
    storage->on_commitToDB_timeout();
    // One insert for a and one for b run between BEGIN and COMMIT, and the single prepared
    // statement is reused for both.
    EXPECT_EQ(executed(), (std::vector<std::string>{"BEGIN TRANSACTION;", kInsert, kInsert,
                                                    "COMMIT TRANSACTION;"}))
        << "one row per key, one prepared statement for the site";
    EXPECT_EQ(prepared(), std::vector<std::string>{kInsert});
    EXPECT_EQ(storage->getItem(kHost, "a"), "10");
    EXPECT_EQ(storage->getItem(kHost, "b"), "x");

    kt::clearSqlCalls();
    // A commit with no pending change runs no SQL at all, not even an empty transaction.
    storage->on_commitToDB_timeout();
    EXPECT_TRUE(executed().empty()) << "nothing left to write";
}

TEST_F(StorageTest, AChangeStartsTheRepeatingTimer) {
    auto* timer = storage->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive()) << "not before a change";
    QSharedPointer<QObject> site = storage->getStorage(kHost);
    site->setProperty("a", "1");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 5000);
    EXPECT_FALSE(timer->isSingleShot());
    // Invoking timeout by name runs the commit just as the timer would, and the timer keeps
    // running every 5 s afterwards.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(storage->getItem(kHost, "a"), "1");
    EXPECT_TRUE(timer->isActive()) << "never stopped";
}

TEST_F(StorageTest, ARemovedPropertyIsStoredEmpty) {
    QSharedPointer<QObject> site = storage->getStorage(kHost);
    site->setProperty("a", "1");
    storage->on_commitToDB_timeout();
    // An invalid QVariant removes the dynamic property; the commit then stores the key with an
    // empty value rather than deleting the row.
    site->setProperty("a", QVariant());
    storage->on_commitToDB_timeout();
    const QString value = storage->getItem(kHost, "a");
    EXPECT_FALSE(value.isNull()) << "the row stays";
    EXPECT_TRUE(value.isEmpty());
    // A key that was never stored reads back null, which is distinct from the empty value above.
    EXPECT_TRUE(storage->getItem(kHost, "never").isNull());
}

// Texts of any kind are bound or Base64-encoded, never spliced into a statement.
TEST_F(StorageTest, HostsKeysAndValuesOfAnyKindRoundTrip) {
    struct Case {
        const char* name;
        QString host;
        QString key;
        QString value;
    };
    // clang-format off
    const Case cases[] = {
        {"quote in the key", kHost, "it's", "v'al\"ue"},
        {"statement as a key", kHost, "x'); DROP TABLE 'YS5jb20=';--", "1"},
        {"empty key and value", kHost, "", ""},
        {"empty host", "", "k", "v"},
        {"quotes in the host", "h'o\"st", "k", "v"},
        {"non-ASCII", QString::fromUtf8("站点.中国"), QString::fromUtf8("键"), QString::fromUtf8("值 ✓")},
        {"long", QString(3000, 'h'), QString(5000, 'k'), QString(100000, 'v')},
        {"short after long", "c.net", "s", "t"},
        {"ASCII, then units beyond it", "c.net", QString::fromUtf8("key-é"), QString::fromUtf8("value ✓ 😀")},
        {"a line feed, and a NUL in the value", kHost, "a\nb", QString("v") + QChar(0) + "w"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storage->setItem(c.host, c.key, c.value), 0);
        EXPECT_EQ(storage->getItem(c.host, c.key), c.value);
    }
    // After reopen, each value is read both from the database and from the site object loaded at
    // startup. The dumpHosts keys are the Base64 of each host's UTF-8.
    reopen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storage->getItem(c.host, c.key), c.value);
        EXPECT_EQ(storage->getStorage(c.host)->property(c.key.toUtf8()).toString(), c.value)
            << "loaded into the site object";
        EXPECT_EQ(
            storage->dumpHosts().value(QString::fromLatin1(QByteArray(c.host.toUtf8()).toBase64())),
            c.host);
    }
    // Removing "it's" leaves three kHost rows: the statement key, the empty key and the line-feed
    // key.
    EXPECT_EQ(storage->removeItem(kHost, "it's"), 0);
    EXPECT_TRUE(storage->getItem(kHost, "it's").isNull());
    // RawDatabase uses its own connection, so it counts what was actually written to the file.
    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.items(kTable).size(), 3) << raw.items(kTable).join(", ").toStdString();
}

TEST_F(StorageTest, SitesAndTheirItemsSurviveARestart) {
    storage->getStorage(kHost)->setProperty("theme", "dark");
    storage->getStorage("b.org")->setProperty("n", 5);
    reopen();
    EXPECT_EQ(storage->dumpHosts(),
              (QVariantMap{{"YS5jb20=", "a.com"},
                           {QString::fromLatin1(QByteArray("b.org").toBase64()), "b.org"}}));
    // dumpHostValues lists an "ObjectName" entry holding the host next to the stored items.
    EXPECT_EQ(storage->dumpHostValues(kHost),
              (QVariantMap{{"theme", "dark"}, {"ObjectName", "a.com"}}));
    // Asking for an unknown host makes its site, so dumpHosts grows from two entries to three.
    EXPECT_EQ(storage->dumpHostValues("c.net"), (QVariantMap{{"ObjectName", "c.net"}}))
        << "a new site is made";
    EXPECT_EQ(storage->dumpHosts().size(), 3);
}

TEST_F(StorageTest, PagesCallByName) {
    QSharedPointer<QObject> site;
    // Pages call these methods through the meta-object by name, so getStorage, setItem and getItem
    // must stay invokable with these signatures.
    ASSERT_TRUE(QMetaObject::invokeMethod(storage.get(), "getStorage",
                                          Q_RETURN_ARG(QSharedPointer<QObject>, site),
                                          Q_ARG(QString, kHost)));
    ASSERT_TRUE(site);
    int result = -2;
    ASSERT_TRUE(QMetaObject::invokeMethod(storage.get(), "setItem", Q_RETURN_ARG(int, result),
                                          Q_ARG(QString, kHost), Q_ARG(QString, "k"),
                                          Q_ARG(QString, "v")));
    EXPECT_EQ(result, 0);
    QString value;
    ASSERT_TRUE(QMetaObject::invokeMethod(storage.get(), "getItem", Q_RETURN_ARG(QString, value),
                                          Q_ARG(QString, kHost), Q_ARG(QString, "k")));
    EXPECT_EQ(value, "v");
}

TEST_F(StorageTest, WithoutTheLibraryEveryCallFails) {
    // An empty replacement path makes the library load fail. Exactly one loader line is expected,
    // and the database open-failure line must not appear.
    kt::substituteLibrary(L"sqlite3.DLL", L"");
    reopen();
    const auto lines = log.find("m_hSqliteLib load fail");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "LumoAdo");
    EXPECT_EQ(lines[0].function, "CSqliteWrapper::LoadSqlite");
    EXPECT_FALSE(log.contains(u8"打开数据库失败"));
    // Without a database, writes return -1 and getItem returns the single character U+FFFF rather
    // than null, so a failure can be told apart from a missing key.
    EXPECT_EQ(storage->setItem(kHost, "k", "v"), -1);
    EXPECT_EQ(storage->removeItem(kHost, "k"), -1);
    EXPECT_EQ(storage->clear(kHost), -1);
    EXPECT_EQ(storage->getItem(kHost, "k"), QString(QChar(0xFFFF)));
    QSharedPointer<QObject> site = storage->getStorage(kHost);
    ASSERT_TRUE(site);
    // The site object still exists but holds no properties, and committing its change stores
    // nothing.
    EXPECT_TRUE(site->dynamicPropertyNames().isEmpty());
    site->setProperty("k", "v");
    storage->on_commitToDB_timeout();
    EXPECT_TRUE(storage->dumpHosts().isEmpty());
}

TEST_F(StorageTest, ADatabaseThatCannotBeOpenedIsLogged) {
    // A plain file named blocker sits where a folder is needed, so the cache path below it cannot
    // be created and opening the database fails.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    kt::setCachePath(dir.filePath("blocker/cache").toStdWString());
    reopen();
    const auto lines = log.find(u8"打开数据库失败");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].tag, "localstorage");
    EXPECT_EQ(lines[0].function, "LumoLocalStorage::_initDB");
    EXPECT_EQ(storage->setItem(kHost, "k", "v"), -1);
    EXPECT_EQ(storage->getItem(kHost, "k"), QString(QChar(0xFFFF)));
}

// Tables that the storage did not make are listed, but are no sites: loading them made no
// table and no object.
TEST_F(StorageTest, ForeignTablesLoadWithoutHarm) {
    // The storage is closed first, so the raw connection can lay out the file before the storage
    // opens it again.
    storage.reset();
    {
        QDir().mkpath(QFileInfo(databasePath()).path());
        RawDatabase raw(databasePath());
        // The foreign objects are an ordinary table, a quoted name, an autoincrement table (SQLite
        // then adds sqlite_sequence), an index, a view, and a site-named table that has no
        // itemvalue column.
        for (const char* sql :
             {"CREATE TABLE other(a, b)", "CREATE TABLE \"it's\"(x)",
              "CREATE TABLE counted(id INTEGER PRIMARY KEY AUTOINCREMENT, v)",
              "INSERT INTO counted(v) VALUES (1)", "CREATE INDEX other_a ON other(a)",
              "CREATE VIEW YS5jb20 AS SELECT 1", "CREATE TABLE 'Yg=='(itemkey, other)",
              "INSERT INTO 'Yg==' VALUES ('k', 'v')"})
            ASSERT_EQ(raw.exec(sql), 0) << sql;
    }
    const QStringList before = RawDatabase(databasePath()).tables();
    reopen();
    // The table list is unchanged, so loading created nothing.
    EXPECT_EQ(RawDatabase(databasePath()).tables(), before);
    const QVariantMap hosts = storage->dumpHosts();
    EXPECT_TRUE(hosts.contains("other"));
    EXPECT_TRUE(hosts.contains("it's"));
    // The site-named table is listed with host "b", but its row loads no item.
    EXPECT_EQ(hosts.value("Yg=="), "b");
    EXPECT_EQ(storage->dumpHostValues("b").keys(), QStringList{"ObjectName"})
        << "a row without its value column loads nothing";
}

// The page holds the site object past the storage: it is deleted once, by the page's
// last pointer, and what the page changes afterwards goes nowhere.
TEST_F(StorageTest, ASiteHeldByAPageOutlivesTheStorage) {
    QSharedPointer<QObject> held = storage->getStorage(kHost);
    // held keeps a shared pointer, while dropped watches a site whose returned pointer was
    // discarded at once.
    QPointer<QObject> dropped = storage->getStorage("b.org").data();
    held->setProperty("before", "1");
    // Closing the storage writes the pending change, leaves the held site without a parent and
    // deletes the site that nobody holds.
    storage.reset();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->parent(), nullptr);
    EXPECT_TRUE(dropped.isNull()) << "a site no page holds goes with the storage";
    // A change made after the storage is gone is recorded nowhere, and the last shared pointer
    // deletes the object.
    held->setProperty("after", "2");
    QPointer<QObject> watch = held.data();
    held.reset();
    EXPECT_TRUE(watch.isNull());
    reopen();
    EXPECT_EQ(storage->getItem(kHost, "before"), "1") << "written when the storage went";
    EXPECT_TRUE(storage->getItem(kHost, "after").isNull());
}

TEST_F(StorageTest, ASiteDroppedByThePageStaysWithTheStorage) {
    QPointer<QObject> site = storage->getStorage(kHost).data();
    EXPECT_FALSE(site.isNull());
    site->setProperty("k", "v");
    storage.reset();
    // A site whose shared pointer was released is deleted along with the storage, which is its
    // parent.
    EXPECT_TRUE(site.isNull());
}

// The key "objectName" renames a site object; its changes still go to its own table.
TEST_F(StorageTest, TheHostIsKeptNotReadFromTheObjectName) {
    QSharedPointer<QObject> site = storage->getStorage(kHost);
    // Setting objectName renames the QObject, but its changes still go to the table of the host it
    // was made for.
    site->setProperty("objectName", "b.org");
    site->setProperty("x", "1");
    // A stored "objectName" row is only an item: on reload it neither renames the site nor adds a
    // host.
    storage->setItem(kHost, "objectName", "c.net");
    storage->on_commitToDB_timeout();
    EXPECT_EQ(storage->getItem(kHost, "x"), "1");
    EXPECT_TRUE(storage->getItem("b.org", "x").isNull());
    reopen();
    site = storage->getStorage(kHost);
    site->setProperty("y", "2");
    storage->on_commitToDB_timeout();
    EXPECT_EQ(storage->getItem(kHost, "y"), "2") << "a stored objectName changes nothing either";
    EXPECT_EQ(storage->dumpHostValues(kHost).value("ObjectName"), kHost);
    EXPECT_FALSE(
        storage->dumpHosts().contains(QString::fromLatin1(QByteArray("c.net").toBase64())));
}

// A direct call is newer than a pending change of the same key (of the host, for clear),
// which the next commit must not write over it.
TEST_F(StorageTest, DirectCallsDropThePendingChangesTheyOverride) {
    struct Case {
        const char* name;
        std::function<int(LumoLocalStorage&)> call;
        QStringList rows;  // of kHost after the commit
    };
    // clang-format off
    const Case cases[] = {
        {"setItem", [](LumoLocalStorage& s) { return s.setItem(kHost, "k", "direct"); }, {"k=direct", "other=setItem"}},
        {"removeItem", [](LumoLocalStorage& s) { return s.removeItem(kHost, "k"); }, {"other=removeItem"}},
        {"clear", [](LumoLocalStorage& s) { return s.clear(kHost); }, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty kHost table with one stored row, k=stored.
        storage->clear(kHost);
        storage->setItem(kHost, "k", "stored");
        QSharedPointer<QObject> site = storage->getStorage(kHost);
        // A value of the row's own: the object records no change to the value it holds.
        site->setProperty("k", c.name);
        site->setProperty("other", c.name);
        // The call is followed by a commit. The pending "k" is dropped by all three calls, while
        // "other" survives except after clear, which drops all of the host's pending changes.
        EXPECT_EQ(c.call(*storage), 0);
        storage->on_commitToDB_timeout();
        EXPECT_EQ(RawDatabase(databasePath()).items(kTable), c.rows);
    }
}

// Another connection holds a lock: the commit is rolled back, nothing is written, and the
// changes wait for the next commit instead of being lost.
TEST_F(StorageTest, AFailedCommitKeepsItsChangesForTheNextOne) {
    struct Case {
        const char* name;
        const char* lock;   // run on the other connection
        const char* fails;  // the log line of the failure
    };
    // clang-format off
    const Case cases[] = {
        {"the writes fail", "BEGIN IMMEDIATE", "insert error, ret=5"},
        {"the commit fails", "BEGIN; SELECT * FROM 'YS5jb20=';", "COMMIT TRANSACTION;, error=database is locked, ret=5"},
    };
    // clang-format on
    QSharedPointer<QObject> site = storage->getStorage(kHost);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a new key, k0 and then k1, so a row from one case cannot satisfy the
        // other.
        const QString key = QStringLiteral("k%1").arg(n++);
        RawDatabase other(databasePath());
        // BEGIN IMMEDIATE takes the write lock, so the inserts themselves fail busy. The read lock
        // of the second case lets the inserts proceed but blocks the commit.
        ASSERT_EQ(other.exec(c.lock), 0);
        site->setProperty(key.toUtf8(), "v");
        storage->on_commitToDB_timeout();
        EXPECT_TRUE(log.contains(c.fails));
        EXPECT_TRUE(log.contains("commit rolled back"));
        // Once the lock is released the file still lacks the row, which shows the rollback, and
        // the next commit writes it from the kept changes.
        ASSERT_EQ(other.exec("COMMIT"), 0);
        EXPECT_FALSE(RawDatabase(databasePath()).items(kTable).contains(key + "=v"));
        storage->on_commitToDB_timeout();
        EXPECT_TRUE(RawDatabase(databasePath()).items(kTable).contains(key + "=v"));
        // Clearing the log keeps the second case from matching the first case's lines.
        kzbase::testing::clearLog();
    }
}

using StorageOfEntry = AppTest;

TEST_F(StorageOfEntry, FlushStorageCommitsAtOnce) {
    // The app's local storage is checked only after init succeeds.
    ASSERT_TRUE(app()->init(false));
    auto* storage = qobject_cast<LumoLocalStorage*>(app()->localStorage());
    ASSERT_NE(storage, nullptr);
    storage->getStorage(kHost)->setProperty("k", "v");
    EXPECT_TRUE(storage->getItem(kHost, "k").isNull());
    // flushStorage commits pending site changes at once instead of waiting for the timer.
    EXPECT_TRUE(flushStorage());
    EXPECT_EQ(storage->getItem(kHost, "k"), "v");
}

}  // namespace
