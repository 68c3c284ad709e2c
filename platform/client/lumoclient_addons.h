// The demonstration's walk through the channel's theme, avatar and add-ons of the entry.
#pragma once

#include "client/testing.h"

class GexFrameWindow;

// As a page would: "ChannelTheme"'s map from the client's decoration picture and then
// with the channel's skin from the stand-in data service; "ChannelAvatarLogo" before and
// after the client's cache holds a two-frame GIF; "ChannelFlower"'s button pressed, which
// hides the add-on box; and an on-air card's photos. `frame` is the channel frame window.
void walkAddons(const client::testing::AddonServices& addons, GexFrameWindow& frame);
