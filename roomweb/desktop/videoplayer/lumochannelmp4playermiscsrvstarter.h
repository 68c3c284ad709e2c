// The video player's helper starter as the channel holds it: named
// "MP4PlayerMiscsrvStarter" and set on the channel under that name, made without a
// QObject parent (the channel's shared pointer owns it), with a reference on the
// component root. Starting the helpers comes with the video player's own work. GUI
// thread only.
#pragma once

#include <QObject>

#include "kzbase/commgr.h"

class LumoChannelMP4PlayerMiscsrvStarter : public QObject {
    Q_OBJECT
public:
    LumoChannelMP4PlayerMiscsrvStarter(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelMP4PlayerMiscsrvStarter() override;

private:
    comptr<IKZComRoot> m_comRoot;
};
