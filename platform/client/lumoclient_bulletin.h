// The demonstration's walk through the channel's bulletin panel.
#pragma once

#include "client/testing.h"

// As a page would: "ChannelBulletin" initialized, with the sub-channel's bulletin text,
// the edit right and the card of the user at the head of the queue with its level map;
// the advertisements in priority order and the live shows with the refresh period they
// set; a follow and an unfollow of the card user; the empty card once the queue is
// cleared.
void walkBulletin(const client::testing::Client& client, client::testing::ChannelMaiXuList& queue);
