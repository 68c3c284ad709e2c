// Per-site local storage of pages, one per channel entry; pending writes are committed
// in one transaction by on_commitToDB_timeout.
#pragma once

#include <QObject>

class LumoLocalStorage : public QObject {
    Q_OBJECT
public:
    explicit LumoLocalStorage(QObject* parent = nullptr);

    int commitCount() const { return m_commits; }

public slots:
    void on_commitToDB_timeout();

private:
    int m_commits = 0;
};
