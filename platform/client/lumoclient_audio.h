// The demonstration's walk through the channel's audio object of the entry.
#pragma once

#include "client/testing.h"

// As a page would: "ChannelAudio" initialised with its state replayed, the speaker volume
// moved, a device unplugged twice, the accompaniment played and muted, and two
// recordings, the second one's window placed where the user stopped it. `window` is the
// channel window of the entry.
void walkAudio(const client::testing::Client& client, client::testing::ChannelWindow& window);
