#include "roomweb/desktop/videoplayer/lumochannelmp4playermiscsrvstarter.h"

#include <QVariant>

LumoChannelMP4PlayerMiscsrvStarter::LumoChannelMP4PlayerMiscsrvStarter(QObject* channel,
                                                                       IKZComRoot* comRoot)
    : m_comRoot(comRoot) {
    setObjectName(QStringLiteral("MP4PlayerMiscsrvStarter"));
    if (channel)
        channel->setProperty("MP4PlayerMiscsrvStarter", QVariant::fromValue<QObject*>(this));
}

LumoChannelMP4PlayerMiscsrvStarter::~LumoChannelMP4PlayerMiscsrvStarter() = default;
