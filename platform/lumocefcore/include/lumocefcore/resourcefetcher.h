// The wrapper's fetcher of remote resources, which keeps local copies of what pages load.
#pragma once

#include <QString>

class RemoteResourceFetcher {
public:
    static RemoteResourceFetcher& getInstance();

    // The local copy of the resource at `url`, as the fetcher keeps it; empty when it
    // has none.
    QString getLocalPath(const QString& url);

private:
    RemoteResourceFetcher() = default;
};
