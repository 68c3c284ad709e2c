// Per-site local storage of pages, one per channel entry, over one SQLite database per
// user ("localstorage_<uid>.lumodb" beside the client's cache). Each site (host) has a
// table named by the quoted Base64 of the host and an object whose dynamic properties are
// its items: what a page sets on that object is recorded and written in one transaction
// every 5000 ms, at once through on_commitToDB_timeout (which the library's flush invokes
// by name) and when the storage goes. Pages may also read and write a site's table
// directly by host and key.
//
// A site object belongs to the shared pointers that hold it: the storage's and those
// handed to pages. While the storage lives it is the storage's child; when the storage
// goes it stops watching its sites and leaves those still held to their last pointer, so
// each is deleted exactly once and later changes go nowhere. GUI thread only.
#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <memory>
#include <string>

#include "roomweb/pages/localstorage/csqlitewrapper.h"

class LumoLocalStorage : public QObject {
    Q_OBJECT
public:
    // Opens the database and loads every site stored in it.
    explicit LumoLocalStorage(QObject* parent = nullptr);
    // Commits what is pending, then closes the database.
    ~LumoLocalStorage() override;

    // The site object of `host`, made (and filled from its table) on first use.
    Q_INVOKABLE QSharedPointer<QObject> getStorage(QString host);
    // Writes one item at once; the SQLite result code, -1 without a database. A pending
    // change of the same key made through the site object is dropped.
    Q_INVOKABLE int setItem(QString host, QString key, QString value);
    // The stored text, a null text when there is none, and the one character U+FFFF
    // without a database. Site objects and pending changes are not consulted.
    Q_INVOKABLE QString getItem(QString host, QString key);
    // Deletes one item's row (a pending change of the key is dropped).
    Q_INVOKABLE int removeItem(QString host, QString key);
    // Deletes every row of the host (its pending changes are dropped).
    Q_INVOKABLE int clear(QString host);
    // Every table of the database: its name to the host it stands for.
    Q_INVOKABLE QVariantMap dumpHosts();
    // The site object's items, and "ObjectName" with the host.
    Q_INVOKABLE QVariantMap dumpHostValues(QString host);

public slots:
    // Writes the pending changes in one transaction; they are forgotten only once the
    // transaction is committed, else they wait for the next run.
    void on_commitToDB_timeout();

protected:
    // Records the changes of the site objects' dynamic properties.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _initDB();
    QStringList _dumpTables();
    int _sqliteExecNoQuery(const QString& sql);
    // Creates the host's table unless it was created or found before.
    bool _ensureTable(const QString& host);
    QSharedPointer<QObject> _loadSite(const QString& host);
    void _dumpAllItemsFromDB(QObject* site, const QString& table);
    // Binds key and value to an insert and runs it; SQLITE_DONE when written.
    int _insert(sqlite3_stmt* insert, const QString& key, const QString& value);
    bool _writePending();
    void _dropPending(const QString& host, const QString& key);

    // A child, as the storage's one timer.
    QTimer m_commitTimer{this};
    QMap<QString, QString> m_tablesByHost;
    std::unique_ptr<CSqliteWrapper> m_sqlite;
    sqlite3* m_db = nullptr;
    QMap<QString, QSharedPointer<QObject>> m_sitesByHost;
    // The host of each site object, which its object name (a property a page may set)
    // need not stay.
    QHash<const QObject*, QString> m_hostBySite;
    QMap<QString, QMap<QString, QString>> m_pendingByHost;
    // The UTF-8 forms of the key and value bound last, their storage kept between inserts.
    std::string m_keyBytes;
    std::string m_valueBytes;
};
