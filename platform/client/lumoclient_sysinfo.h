// The demonstration's walk through the system information and the video player's helper.
#pragma once

#include <functional>

class QObject;

// As a page would: "LumoHardware" and "LumoSoftware" collect this machine's description
// and its processes; while the page sends heartbeats, each refresh shows the usage
// figures and the ten busiest processes; then the page falls silent, the stand-in's clock
// moves on and the refreshes end.
void walkSystemInfo(QObject* hardware, QObject* software);
// The channel's "MP4PlayerMiscsrvStarter" starts the video player's helper twice (one
// process, its command line shown); `leave` leaves the channel, which ends it.
void walkVideoPlayer(QObject* channel, const std::function<void()>& leave);
