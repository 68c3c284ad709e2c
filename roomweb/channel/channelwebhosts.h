// The channel's web services, whose hosts are settings of the build (roomweb/channel's
// CMakeLists); the paths and query keys are the callers'.
#pragma once

#include <QString>

namespace lumo {

enum class ChannelWebService {
    Honour,    // the guild medals
    Data,      // channel facts: the logo flag and the slogans (a test host)
    Info,      // the guild query (a test host, plain http)
    MainSite,  // the main web site: the guild pages
    Embed,     // pages shown inside the client: the channel's home page (a test host)
    Channel,   // the channel web service: the guild game list and slogan updates
};

// The service's origin ("https://host"); `testHost` picks the test host of the services
// that have one.
QString channelWebOrigin(ChannelWebService service, bool testHost = false);

}  // namespace lumo
