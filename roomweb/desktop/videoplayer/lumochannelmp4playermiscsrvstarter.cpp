/*
 * Lets pages start the two helper processes. The constructor names the object and, when a channel
 * is given, stores itself in that channel's "MP4PlayerMiscsrvStarter" property. start and
 * start_microvod each call ensureStarted on the kind 0 or the kind 1 singleton inside
 * lumo::guarded, so a helper that is still running is reused rather than started a second time.
 */
#include "roomweb/desktop/videoplayer/lumochannelmp4playermiscsrvstarter.h"

#include <QVariant>

#include "roomweb/core/boundary.h"
#include "roomweb/desktop/videoplayer/videoplayerserverprocess.h"

LumoChannelMP4PlayerMiscsrvStarter::LumoChannelMP4PlayerMiscsrvStarter(QObject* channel,
                                                                       IKZComRoot* comRoot)
    : m_comRoot(comRoot) {
    setObjectName(QStringLiteral("MP4PlayerMiscsrvStarter"));
    // A null channel is allowed; the starter is then simply not published on any channel.
    if (channel)
        channel->setProperty("MP4PlayerMiscsrvStarter", QVariant::fromValue<QObject*>(this));
}

LumoChannelMP4PlayerMiscsrvStarter::~LumoChannelMP4PlayerMiscsrvStarter() = default;

bool LumoChannelMP4PlayerMiscsrvStarter::start() {
    return lumo::guarded("LumoChannelMP4PlayerMiscsrvStarter::start", false, [] {
        return VideoPlayerServerProcess::videoPlayerInstance()->ensureStarted();
    });
}

bool LumoChannelMP4PlayerMiscsrvStarter::start_microvod() {
    return lumo::guarded("LumoChannelMP4PlayerMiscsrvStarter::start_microvod", false, [] {
        return VideoPlayerServerProcess::minireelsvcInstance()->ensureStarted();
    });
}
