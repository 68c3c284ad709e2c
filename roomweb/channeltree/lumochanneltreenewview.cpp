#include "roomweb/channeltree/lumochanneltreenewview.h"

#include "roomweb/core/logrecord.h"
#include "roomweb/core/pageuid.h"

LumoChannelTreeNewView::LumoChannelTreeNewView(QObject* channel)
    : LumoChannelObject(channel, nullptr, "ChannelTreeNewView", Reach::DynamicProperty) {}

void LumoChannelTreeNewView::locateUser(qreal uid) {
    LUMO_LOG("RoomwebTree", 1) << "locateUser, uid=" << qulonglong(lumo::uidFromPage(uid));
}
