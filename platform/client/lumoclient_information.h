// The demonstration's walk through the channel information and settings objects.
#pragma once

#include "client/testing.h"

// As a page would: "ChannelInformation" follows a template change of the sub-channel
// (0, 50, 99, 100), tells of the network delay, shows the medals, the slogan and the
// home page's address from the web services' replies; "channelSetting" applies channel
// settings, and what the client's settings bag received is shown.
void walkInformation(const client::testing::Client& client,
                     const client::testing::PageServices& pages);
