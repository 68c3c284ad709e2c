// The page service "WindowsApi": made by the root with the root as parent. Only its
// place in the tree is here so far; its members come with the platform object's own work.
#pragma once

#include <QObject>

#include "kzbase/sigslot.h"

class WindowsApi : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // Sets the parent's property "WindowsApi" to this object.
    explicit WindowsApi(QObject* parent);
    ~WindowsApi() override;
};
