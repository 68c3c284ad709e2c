// Cached and fetched local resources, set by tests, and the zip extractor.
#include <QMap>
#include <QMutex>

#include "lumocefcore/coreapp.h"
#include "lumocefcore/resourcefetcher.h"
#include "lumocefcore/testing.h"
#include "lumocefcore/unzip.h"
#include "platform/archive.h"
#include "platform/recorder.h"
#include "platform/utf8.h"
#include "state.h"

namespace {

// Holds the maps and the switch that tests set, guarded by mutex. The two recorders keep their own
// locks, so calls are recorded before the mutex is taken.
struct Resources {
    QMutex mutex;
    QMap<QString, QString> cached;   // url to local file
    QMap<QString, QString> fetched;  // url to local copy
    bool unzipWorks = true;
    platform::Recorder<QString, QStringList> fetcherRequests;
    platform::Recorder<lumocefcore::testing::UnzipCall, QList<lumocefcore::testing::UnzipCall>>
        unzipCalls;
};

Resources& resources() {
    static auto* r = new Resources;
    return *r;
}

}  // namespace

// Returns the path a test set for this exact url, or an empty string when none was set.
QString LumoCefCoreApp::urlToLocalResource(const QString& url) const {
    QMutexLocker lock(&resources().mutex);
    return resources().cached.value(url);
}

RemoteResourceFetcher& RemoteResourceFetcher::getInstance() {
    static auto* fetcher = new RemoteResourceFetcher;
    return *fetcher;
}

// Partly emulated: fetches nothing; answers the copies tests set.
QString RemoteResourceFetcher::getLocalPath(const QString& url) {
    // The request is recorded even when no copy is set, so tests see every url asked for, in
    // order.
    resources().fetcherRequests.record(url);
    QMutexLocker lock(&resources().mutex);
    return resources().fetched.value(url);
}

namespace client {

// Partly emulated: reads the stand-in's archives (platform/archive.h), not zip.
bool UnZipToDisk(const std::wstring& archive, const std::wstring& folder) {
    // Both wide paths are converted to UTF-8 for the record and for extraction, so a folder name
    // outside ASCII reaches archive::extract as UTF-8 bytes.
    lumocefcore::testing::UnzipCall call{platform::toUtf8(archive), platform::toUtf8(folder)};
    resources().unzipCalls.record(call);
    {
        // The mutex is held only while the switch is read; extraction runs without it. The call is
        // already recorded, so failing calls are logged too.
        QMutexLocker lock(&resources().mutex);
        if (!resources().unzipWorks)
            return false;
    }
    return platform::archive::extract(call.archive, call.folder);
}

}  // namespace client

namespace lumocefcore::testing {

void setCachedResource(const QString& url, const QString& path) {
    QMutexLocker lock(&resources().mutex);
    // An empty path removes the url, which is how a test forgets a resource.
    if (path.isEmpty())
        resources().cached.remove(url);
    else
        resources().cached.insert(url, path);
}

void setFetchedResource(const QString& url, const QString& path) {
    QMutexLocker lock(&resources().mutex);
    if (path.isEmpty())
        resources().fetched.remove(url);
    else
        resources().fetched.insert(url, path);
}

QStringList fetcherRequests() {
    return resources().fetcherRequests.calls();
}

QList<UnzipCall> unZipCalls() {
    return resources().unzipCalls.calls();
}

void setUnZipWorks(bool works) {
    QMutexLocker lock(&resources().mutex);
    resources().unzipWorks = works;
}

}  // namespace lumocefcore::testing

namespace lumocefcore::detail {

// Recorders reset outside the mutex because they lock on their own; the maps and the unzip switch
// are then restored under it.
void resetResources() {
    resources().fetcherRequests.reset();
    resources().unzipCalls.reset();
    QMutexLocker lock(&resources().mutex);
    resources().cached.clear();
    resources().fetched.clear();
    resources().unzipWorks = true;
}

}  // namespace lumocefcore::detail
