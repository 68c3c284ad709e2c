// Page object of hardware information ("LumoHardware"); one per channel entry.
#pragma once

#include <QObject>

class HardwareApi : public QObject {
    Q_OBJECT
public:
    explicit HardwareApi(QObject* parent = nullptr);

signals:
    void hardwarePerfRefreshed();
};
