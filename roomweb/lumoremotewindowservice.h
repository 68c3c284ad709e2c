// The per-entry server object that the other process's window client calls by name.
#pragma once

#include <QObject>

class LumoRemoteWindowService : public QObject {
    Q_OBJECT
public:
    explicit LumoRemoteWindowService(QObject* parent = nullptr);
};
