// Page object of process information ("LumoSoftware"); one per channel entry.
#pragma once

#include <QObject>

class SoftwareApi : public QObject {
    Q_OBJECT
public:
    explicit SoftwareApi(QObject* parent = nullptr);

signals:
    void softwarePerfRefreshed();
};
