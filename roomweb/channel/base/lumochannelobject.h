// The pattern that the channel's page objects of subsystems 3 to 5 follow. The channel
// object "Channel" (LumoChannel) makes each of them with itself as first argument and,
// for most, the component root; each
// - is named after its JavaScript name and, for most, set on the channel as a dynamic
//   property of that name, through which pages reach it;
// - keeps one reference on the component root for its life (every later lookup starts
//   there; objects made without one start from com_service::getComRoot());
// - runs its join-time initialisation at once when the channel is joined, else when the
//   client's named event "channelBeenJoined" arrives;
// - connects the client's native signals with sigslotConnect (the client's signals keep
//   duplicate connections), which its has_slots base ends when it goes.
//
// The channel object owns each through a shared pointer, whether or not the channel is
// also its QObject parent. GUI thread only.
#pragma once

#include <QObject>

#include "kzbase/commgr.h"
#include "kzbase/sigslot.h"

namespace lumo {
// True while the app's channel entry is joined; no app means not joined.
bool isChannelJoined();
}  // namespace lumo

class LumoChannelObject : public QObject, public sigslot::has_slots {
    Q_OBJECT
public:
    // How pages reach the object from the channel.
    enum class Reach {
        DynamicProperty,   // named, and set on the channel under its name
        DeclaredProperty,  // named; the channel declares a property for it
        Unnamed,           // neither named nor set
    };
    // Whether the channel is also the object's QObject parent.
    enum class Parent { Channel, None };

    ~LumoChannelObject() override;

    // The root handed to the constructor; null for objects made without one.
    IKZComRoot* comRoot() const { return m_comRoot.get(); }

public slots:
    // "channelBeenJoined" for an object that waited for the join: runs the object's
    // initialisation (again on every later event; objects guard what must run once).
    // The event's arguments are not needed, and the client passes all or none.
    void on_channelJoined();

protected:
    LumoChannelObject(QObject* channel, IKZComRoot* comRoot, const char* name, Reach reach,
                      Parent parent = Parent::Channel);

    // The deferred start: _initialize at once when the channel is joined, else a
    // subscription to "channelBeenJoined" (none without the client's bus helper, which
    // leaves the object uninitialised). Called at the end of a derived constructor.
    void startWhenJoined();
    virtual void _initialize() {}

private:
    comptr<IKZComRoot> m_comRoot;
};
