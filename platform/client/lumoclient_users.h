// The demonstration's walk through the channel's user objects of the entry.
#pragma once

#include <cstdint>

#include "client/testing.h"

// As a page would: "ChannelUser" about the own user and a member (nick, role, VIP facts,
// speaker volume, the card or the chat), then "ChannelAdmin" once the client lists
// managers and the page sets a window. `window` is the channel window of the entry.
void walkUsers(const client::testing::Client& client, client::testing::ChannelWindow& window,
               uint64_t myUid);
