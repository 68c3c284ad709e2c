// The page object "Channel": made by the root with the root as parent and the component
// root, on which it keeps a reference. Only its place in the tree is here so far; the
// channel objects come with the channel object's own work.
#pragma once

#include <QObject>

#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"

class LumoChannel : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    LumoChannel(QObject* parent, IKZComRoot* comRoot);
    ~LumoChannel() override;

private:
    comptr<IKZComRoot> m_comRoot;
};
