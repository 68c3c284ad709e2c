// The page object "Overlay" of the game overlay: made by the root with the root as
// parent. Only its place in the tree is here so far; the overlay controller comes with
// the overlay's own work.
#pragma once

#include <QObject>

class LumoOverlay : public QObject {
    Q_OBJECT
public:
    // Sets the parent's property "Overlay" to this object.
    explicit LumoOverlay(QObject* parent);
    ~LumoOverlay() override;
};
