/*
 * A base for channel objects. Depending on the arguments it gives the object the channel as
 * parent, an object name, and a dynamic property on the channel. startWhenJoined runs _initialize
 * right away when the channel is already joined, and otherwise once the named event
 * "channelBeenJoined" arrives.
 */
#include "roomweb/channel/base/lumochannelobject.h"

#include <QVariant>

#include "roomweb/core/boundary.h"
#include "roomweb/host/appcontext.h"
#include "roomweb/host/namedevents.h"

namespace lumo {

bool isChannelJoined() {
    lumo::AppContext* app = lumo::AppContext::current();
    // With no current app the channel counts as not joined.
    return app && app->isChannelJoined();
}

}  // namespace lumo

LumoChannelObject::LumoChannelObject(QObject* channel, IKZComRoot* comRoot, const char* name,
                                     Reach reach, Parent parent)
    : QObject(parent == Parent::Channel ? channel : nullptr), m_comRoot(comRoot) {
    // An unnamed object gets neither a name nor a property on the channel.
    if (reach == Reach::Unnamed)
        return;
    setObjectName(QString::fromLatin1(name));
    if (reach == Reach::DynamicProperty && channel)
        channel->setProperty(name, QVariant::fromValue<QObject*>(this));
}

LumoChannelObject::~LumoChannelObject() = default;

void LumoChannelObject::on_channelJoined() {
    lumo::guarded("LumoChannelObject::on_channelJoined", [&] { _initialize(); });
}

void LumoChannelObject::startWhenJoined() {
    if (lumo::isChannelJoined())
        _initialize();
    else
        lumo::subscribeNamedEvent(lumo::kChannelServiceEvents, "channelBeenJoined", this,
                                  "on_channelJoined");
}
