/*
 * Keeps the fields each report object has been told and turns every report call into a SentReport
 * recorded in the shared state. The perform report is one process-wide object. Its fields sit in a
 * single static ReportFields guarded by its recursive mutex. Each LumoQuarnReport gets its own
 * entry in a map, keyed by an id drawn at construction and dropped at destruction. Kept fields go
 * with every report, while pending fields go with the next report only. resetReports empties the
 * perform report but leaves living quarn entries alone.
 */
#include "lumocefcore/reports.h"

#include <QAtomicInt>
#include <QMap>
#include <QUuid>

#include "state.h"

using lumocefcore::detail::state;
using lumocefcore::testing::SentReport;

namespace {

// What one report object has been told since it started.
struct ReportFields {
    QString appKey;
    QString version;
    quint64 uid = 0;
    QMap<QString, QString> kept;
    QMap<QString, QString> pending;

    // Pending fields are merged over kept ones, so a pending key equal to a kept key sends the
    // pending value. Pending is then emptied, so those fields go only once. For example, kept
    // {a:1} with pending {a:2,b:3} sends {a:2,b:3} and leaves kept {a:1}.
    void send(const QString& source, const char* eventId) {
        SentReport r;
        r.source = source;
        r.eventId = QString::fromLatin1(eventId ? eventId : "");
        r.appKey = appKey;
        r.version = version;
        r.uid = uid;
        r.fields = kept;
        for (auto it = pending.cbegin(); it != pending.cend(); ++it)
            r.fields.insert(it.key(), it.value());
        pending.clear();
        state().reports.record(r);
    }
};

ReportFields& performFields() {
    static auto* f = new ReportFields;
    return *f;
}

QMap<int, ReportFields>& quarnFields() {
    static auto* m = new QMap<int, ReportFields>;
    return *m;
}

// A null C string becomes an empty QString, so a null key or value is stored under or as the empty
// string rather than skipped.
QString text(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

}  // namespace

LumoCefPerformReport* LumoCefPerformReport::getInstance() {
    static auto* report = new LumoCefPerformReport;
    return report;
}

bool LumoCefPerformReport::isHasCommonInfo() const {
    return m_hasCommonInfo;
}

void LumoCefPerformReport::setHasCommonInfo(bool has) {
    m_hasCommonInfo = has;
}

void LumoCefPerformReport::startReportSDK(const char* appKey, const char* version, const char*,
                                          quint64 uid) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    performFields().appKey = text(appKey);
    performFields().version = text(version);
    performFields().uid = uid;
}

// keep picks the map: true adds to the fields sent with every report, false to those sent once
// with the next report.
void LumoCefPerformReport::appendMoreInfo(const char* key, const char* value, bool keep) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    (keep ? performFields().kept : performFields().pending).insert(text(key), text(value));
}

void LumoCefPerformReport::appendMoreInfo(const char* key, quint32 value, bool keep) {
    // Numbers are stored as decimal text, so quint32(1) becomes "1" and qint64(-5) becomes "-5".
    appendMoreInfo(key, QByteArray::number(value).constData(), keep);
}

void LumoCefPerformReport::appendMoreInfo(const char* key, qint64 value, bool keep) {
    appendMoreInfo(key, QByteArray::number(value).constData(), keep);
}

void LumoCefPerformReport::delCommonMoreInfo(const char* key) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    performFields().kept.remove(text(key));
}

std::string LumoCefPerformReport::generateUniqueString() {
    // The static is made on the first call, so every later call in the process returns that same
    // string.
    static const std::string unique =
        QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    return unique;
}

void LumoCefPerformReport::reportByPCSdkEx(const char* eventId) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    performFields().send(QStringLiteral("perform"), eventId);
}

// Holds the perform report's mutex for the locker's whole lifetime. Because the mutex is
// recursive, the same thread can still call the report's locking methods meanwhile.
LumoCefPerformReportLocker::LumoCefPerformReportLocker() {
    LumoCefPerformReport::getInstance()->mutex().lock();
}

LumoCefPerformReportLocker::~LumoCefPerformReportLocker() {
    LumoCefPerformReport::getInstance()->mutex().unlock();
}

namespace {
QAtomicInt g_nextQuarnReport{1};
}

// Ids start at 1 and grow by one per object, and the atomic fetch keeps them distinct across
// threads.
LumoQuarnReport::LumoQuarnReport() : m_id(g_nextQuarnReport.fetchAndAddRelaxed(1)) {
    quarnFields().insert(m_id, ReportFields());
}

LumoQuarnReport::~LumoQuarnReport() {
    quarnFields().remove(m_id);
}

void LumoQuarnReport::startReportSDK(const char* appKey, const char* version, const char*) {
    // operator[] makes an empty entry if none exists for m_id.
    quarnFields()[m_id].appKey = text(appKey);
    quarnFields()[m_id].version = text(version);
}

void LumoQuarnReport::setUid(quint64 uid) {
    quarnFields()[m_id].uid = uid;
}

void LumoQuarnReport::appendCommonMoreInfo(const char* key, const char* value) {
    quarnFields()[m_id].kept.insert(text(key), text(value));
}

void LumoQuarnReport::appendMoreInfo(const char* key, const char* value) {
    quarnFields()[m_id].pending.insert(text(key), text(value));
}

void LumoQuarnReport::reportByPCSdkEx(const char* eventId) {
    quarnFields()[m_id].send(QStringLiteral("quarn"), eventId);
}

namespace lumocefcore::detail {

// Reports of living LumoQuarnReport objects stay with their owners.
void resetReports() {
    std::lock_guard<std::recursive_mutex> lock(LumoCefPerformReport::getInstance()->mutex());
    LumoCefPerformReport::getInstance()->setHasCommonInfo(false);
    // Assigning a fresh ReportFields clears the app key, version, uid and both field maps.
    performFields() = ReportFields();
}

}  // namespace lumocefcore::detail
