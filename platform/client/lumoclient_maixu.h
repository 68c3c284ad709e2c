// The demonstration's walk through the channel's microphone queue objects of the entry.
#pragma once

#include <cstdint>

#include "client/testing.h"

// As a page would: "ChannelMicrophone"'s panel map, the rows of "ChannelMicrophoneList"
// after each of the client's queue events (three users and the own user join, a move, a
// removal, a clear), and "MaixuList"'s signals as the page gets them. `queue` is the
// client's queue, installed before the entry.
void walkMicrophoneQueue(const client::testing::Client& client,
                         client::testing::ChannelMaiXuList& queue, uint64_t myUid);
