// The video player's helper starter as the channel holds it: named
// "MP4PlayerMiscsrvStarter" and set on the channel under that name, made without a
// QObject parent (the channel's shared pointer owns it), with a reference on the
// component root. Pages start either helper process on demand through it. GUI thread
// only.
#pragma once

#include <QObject>

#include "kzbase/commgr.h"

class LumoChannelMP4PlayerMiscsrvStarter : public QObject {
    Q_OBJECT
public:
    LumoChannelMP4PlayerMiscsrvStarter(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelMP4PlayerMiscsrvStarter() override;

    // The video player's helper (VideoPlayerServerProcess kind 0) runs.
    Q_INVOKABLE bool start();
    // The video-on-demand service's helper (kind 1) runs.
    Q_INVOKABLE bool start_microvod();

private:
    comptr<IKZComRoot> m_comRoot;
};
