// The page service "Utility": made by the root with the root as parent. Only its place
// in the tree is here so far; its members come with the utility object's own work.
#pragma once

#include <QObject>

#include "kzbase/sigslot.h"

class LumoUtilityApi : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // Sets the parent's property "Utility" to this object.
    explicit LumoUtilityApi(QObject* parent);
    ~LumoUtilityApi() override;
};
