// The storage's life, its sites and the batched commit of their changes. The direct
// calls of pages and the dumps are in lumolocalstorage_items.cpp.
#include "roomweb/pages/localstorage/lumolocalstorage.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QFileInfo>

#include "kzutility/appdatapath.h"
#include "kzutility/ufile.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/perfscope.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/pages/localstorage/storagesql.h"

using namespace lumo::storage;

namespace {

const char* const kTag = "localstorage";
const int kCommitIntervalMs = 5000;

int collectTableName(void* context, int columns, char** values, char** names) {
    QString name;
    for (int i = 0; i < columns; ++i) {
        if (names[i] && qstrcmp(names[i], "name") == 0)
            name = QString::fromUtf8(values[i] ? values[i] : "");
    }
    static_cast<QStringList*>(context)->append(name);
    return 0;
}

// The text's UTF-8 form into `out`, whose storage is reused: ASCII texts, the usual keys
// and values, are narrowed in place; others take Qt's conversion.
void utf8Into(std::string& out, const QString& text) {
    const int size = text.size();
    out.resize(size_t(size));
    const ushort* units = text.utf16();
    for (int i = 0; i < size; ++i) {
        if (units[i] >= 0x80) {
            const QByteArray bytes = text.toUtf8();
            out.assign(bytes.constData(), size_t(bytes.size()));
            return;
        }
        out[size_t(i)] = char(units[i]);
    }
}

}  // namespace

LumoLocalStorage::LumoLocalStorage(QObject* parent)
    : QObject(parent), m_sqlite(std::make_unique<CSqliteWrapper>()) {
    setObjectName(QStringLiteral("lumoLocalStorage"));
    qRegisterMetaType<QSharedPointer<QObject>>("QSharedPointer<QObject>");
    if (parent)
        parent->setProperty(objectName().toLatin1().constData(),
                            QVariant::fromValue<QObject*>(this));
    _initDB();
    // Only tables that this storage made are sites: a table of another name would
    // decode to a host whose own table is another one, made anew at every start.
    for (const QString& table : _dumpTables()) {
        const QString host = hostOfTable(table);
        if (tableNameOf(host) == quotedTableName(table))
            getStorage(host);
    }
    connect(&m_commitTimer, &QTimer::timeout, this, &LumoLocalStorage::on_commitToDB_timeout);
    m_commitTimer.setInterval(kCommitIntervalMs);
}

// The sites go last: a page may still hold one, which then lives on unwatched.
LumoLocalStorage::~LumoLocalStorage() {
    on_commitToDB_timeout();
    if (m_db)
        m_sqlite->sqlite3_close(m_db);
    m_db = nullptr;
    m_sqlite.reset();
    for (const QSharedPointer<QObject>& site : qAsConst(m_sitesByHost)) {
        site->removeEventFilter(this);
        site->setParent(nullptr);
    }
    m_hostBySite.clear();
    m_sitesByHost.clear();
}

bool LumoLocalStorage::_initDB() {
    if (!m_sqlite->LoadSqlite())
        return false;
    const QString folder =
        QString::fromStdWString(AppDataPath::GetCachePath()) + QStringLiteral(".cache2/storage/");
    if (!QFileInfo::exists(folder))
        kzutility::ufile::CreateAllDirectory(folder.toStdWString());
    const QString file =
        folder + QStringLiteral("localstorage_%1.lumodb").arg(qulonglong(currentMyUid()));
    sqlite3* db = nullptr;
    const int ret = m_sqlite->sqlite3_open(file.toUtf8().constData(), &db);
    if (ret != 0 || !db) {
        LUMO_LOG(kTag, 1) << u"打开数据库失败";
        // SQLite gives a handle even when it fails, which is closed all the same.
        if (db)
            m_sqlite->sqlite3_close(db);
        return false;
    }
    m_db = db;
    return true;
}

QStringList LumoLocalStorage::_dumpTables() {
    PERF_SCOPE(1, "LumoLocalStorage::_dumpTables", "");
    QStringList tables;
    if (!m_db)
        return tables;
    const char* const sql = "select name from sqlite_master where tbl_name = name";
    char* error = nullptr;
    const int ret = m_sqlite->sqlite3_exec(m_db, sql, &collectTableName, &tables, &error);
    if (ret != 0)
        LUMO_LOG(kTag, 1) << sqlFailure(QString::fromLatin1(sql), error, ret);
    if (error)
        m_sqlite->sqlite3_free(error);
    return tables;
}

int LumoLocalStorage::_sqliteExecNoQuery(const QString& sql) {
    if (!m_db)
        return -1;
    char* error = nullptr;
    const int ret =
        m_sqlite->sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (ret != 0)
        LUMO_LOG(kTag, 1) << sqlFailure(sql, error, ret);
    if (error)
        m_sqlite->sqlite3_free(error);
    return ret;
}

bool LumoLocalStorage::_ensureTable(const QString& host) {
    if (m_tablesByHost.contains(host))
        return true;
    const QString table = tableNameOf(host);
    if (_sqliteExecNoQuery(createTableStatement(table)) != 0)
        return false;
    m_tablesByHost.insert(host, table);
    return true;
}

QSharedPointer<QObject> LumoLocalStorage::getStorage(QString host) {
    PERF_SCOPE(1, "LumoLocalStorage::getStorage", "");
    auto it = m_sitesByHost.constFind(host);
    return it != m_sitesByHost.constEnd() ? it.value() : _loadSite(host);
}

// The filter goes on after the items are loaded, so that loading records nothing.
QSharedPointer<QObject> LumoLocalStorage::_loadSite(const QString& host) {
    QSharedPointer<QObject> site(new QObject(this));
    site->setObjectName(host);
    if (m_db && _ensureTable(host))
        _dumpAllItemsFromDB(site.data(), m_tablesByHost.value(host));
    site->installEventFilter(this);
    m_hostBySite.insert(site.data(), host);
    m_sitesByHost.insert(host, site);
    setProperty(base64Of(host).constData(), QVariant::fromValue<QObject*>(site.data()));
    return site;
}

void LumoLocalStorage::_dumpAllItemsFromDB(QObject* site, const QString& table) {
    const QString sql = QStringLiteral("SELECT ") + QLatin1Char('*') + QStringLiteral(" FROM ") +
                        table + QStringLiteral("; ");
    Statement select(*m_sqlite);
    int ret = select.prepare(m_db, sql);
    if (ret == 0) {
        int keyColumn = -1;
        int valueColumn = -1;
        for (int i = 0; i < m_sqlite->sqlite3_column_count(select.get()); ++i) {
            const char* name = m_sqlite->sqlite3_column_name(select.get(), i);
            if (qstrcmp(name, "itemkey") == 0)
                keyColumn = i;
            else if (qstrcmp(name, "itemvalue") == 0)
                valueColumn = i;
        }
        // A table without the two columns is none of the storage's: nothing of it is loaded.
        if (keyColumn < 0 || valueColumn < 0)
            return;
        while ((ret = m_sqlite->sqlite3_step(select.get())) == SQLITE_ROW) {
            const QString key = columnText(*m_sqlite, select.get(), keyColumn);
            site->setProperty(key.toUtf8().constData(),
                              columnText(*m_sqlite, select.get(), valueColumn));
        }
        if (ret == SQLITE_DONE)
            return;
    }
    LUMO_LOG(kTag, 1) << sqlFailure(sql, m_sqlite->sqlite3_errmsg(m_db), ret);
}

bool LumoLocalStorage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::DynamicPropertyChange)
        return QObject::eventFilter(watched, event);
    auto host = m_hostBySite.constFind(watched);
    if (host == m_hostBySite.constEnd())
        return QObject::eventFilter(watched, event);
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
    // A removed property reads as invalid, which is stored as an empty text.
    const QVariant value = watched->property(name.constData());
    if (!m_commitTimer.isActive())
        m_commitTimer.start();
    m_pendingByHost[host.value()][QString::fromUtf8(name)] =
        value.isValid() ? value.toString() : QString(QLatin1String(""));
    return true;
}

int LumoLocalStorage::_insert(sqlite3_stmt* insert, const QString& key, const QString& value) {
    utf8Into(m_keyBytes, key);
    utf8Into(m_valueBytes, value);
    int ret = m_sqlite->sqlite3_bind_text(insert, 1, m_keyBytes.data(), int(m_keyBytes.size()),
                                          SQLITE_STATIC);
    if (ret == 0)
        ret = m_sqlite->sqlite3_bind_text(insert, 2, m_valueBytes.data(), int(m_valueBytes.size()),
                                          SQLITE_STATIC);
    // A key that could not be bound would be written as NULL.
    if (ret != 0)
        return ret;
    ret = m_sqlite->sqlite3_step(insert);
    m_sqlite->sqlite3_reset(insert);
    return ret;
}

void LumoLocalStorage::_dropPending(const QString& host, const QString& key) {
    auto it = m_pendingByHost.find(host);
    if (it != m_pendingByHost.end())
        it->remove(key);
}

void LumoLocalStorage::on_commitToDB_timeout() {
    PERF_SCOPE(1, "LumoLocalStorage::on_commitToDB_timeout", "");
    if (!m_db)
        return;
    bool pending = false;
    for (const auto& changes : qAsConst(m_pendingByHost))
        pending = pending || !changes.isEmpty();
    if (!pending)
        return;
    // Tables are made before the transaction: a table made inside one that is then
    // rolled back would stay known as made.
    for (auto it = m_pendingByHost.cbegin(); it != m_pendingByHost.cend(); ++it) {
        if (!it->isEmpty() && !_ensureTable(it.key()))
            return;
    }
    if (_sqliteExecNoQuery(QStringLiteral("BEGIN TRANSACTION;")) != 0)
        return;
    if (!_writePending() || _sqliteExecNoQuery(QStringLiteral("COMMIT TRANSACTION;")) != 0) {
        _sqliteExecNoQuery(QStringLiteral("ROLLBACK TRANSACTION;"));
        LUMO_LOG(kTag, 1) << "commit rolled back, the changes wait for the next one";
        return;
    }
    for (auto& changes : m_pendingByHost)
        changes.clear();
}

// One insert statement per site for the whole run.
bool LumoLocalStorage::_writePending() {
    for (auto host = m_pendingByHost.cbegin(); host != m_pendingByHost.cend(); ++host) {
        if (host->isEmpty())
            continue;
        Statement insert(*m_sqlite);
        int ret = insert.prepare(m_db, insertStatement(m_tablesByHost.value(host.key())));
        if (ret != 0) {
            LUMO_LOG(kTag, 1) << "fun_prepare error, ret=" << ret;
            return false;
        }
        for (auto item = host->cbegin(); item != host->cend(); ++item) {
            ret = _insert(insert.get(), item.key(), item.value());
            if (ret != SQLITE_DONE) {
                LUMO_LOG(kTag, 1) << "insert error, ret=" << ret;
                return false;
            }
        }
    }
    return true;
}
