// The demonstration's walk through the channel tree views.
#pragma once

#include "client/testing.h"

class GexFrameWindow;

// As a page would: "ChannelTreeNewView" shows the channel's sub-channels and users as rows
// (queried, then with a user added above the window, then a locate in a charge
// sub-channel), and an older view from "Views" mirrors the native tree of the channel
// window `frame`.
void walkChannelTree(const client::testing::Client& client, GexFrameWindow& frame);
