// The page object "Friend" of the friend-making module: made by the root with the root
// as parent, then initialised at once. Only its place in the tree is here so far; the
// module lists and their start come with the friend module's own work.
#pragma once

#include <QObject>

class FriendModlue : public QObject {
    Q_OBJECT
public:
    // Sets the parent's property "Friend" to this object and logs the parent.
    explicit FriendModlue(QObject* parent);
    ~FriendModlue() override;

    void init();
};
