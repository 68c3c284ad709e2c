// The page service "UrlCheck": made by the root with the root as parent. Only its place
// in the tree is here so far; the URL checks come with the utility object's own work.
#pragma once

#include <QObject>

#include "kzbase/sigslot.h"

class LumoUrlCheckStatus : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // Sets the parent's property "UrlCheck" to this object.
    explicit LumoUrlCheckStatus(QObject* parent);
    ~LumoUrlCheckStatus() override;
};
