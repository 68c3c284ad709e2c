// The demonstration's walk through the channel's user search.
#pragma once

#include "client/testing.h"

// As a page would: "ChannelUserSearch" searches the channel's members by nick, pinyin and
// number, then asks the client's servers as in a huge channel, with a rejected answer and
// a refresh of a member found.
void walkUserSearch(const client::testing::Client& client);
