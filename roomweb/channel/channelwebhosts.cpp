/*
 * Builds a service origin by putting a scheme before a host text fixed by the build, chosen per
 * service and, for three services, by the test flag.
 */
#include "roomweb/channel/channelwebhosts.h"

namespace lumo {

QString channelWebOrigin(ChannelWebService service, bool testHost) {
    switch (service) {
        case ChannelWebService::Honour:
            return QStringLiteral("https://" ROOMWEB_CHANNEL_HONOUR_HOST);
        case ChannelWebService::Data:
            return testHost ? QStringLiteral("https://" ROOMWEB_TEST_CHANNEL_DATA_HOST)
                            : QStringLiteral("https://" ROOMWEB_CHANNEL_DATA_HOST);
        case ChannelWebService::Info:
            // Only the Info test host uses plain http; its live host uses https.
            return testHost ? QStringLiteral("http://" ROOMWEB_TEST_CHANNEL_INFO_HOST)
                            : QStringLiteral("https://" ROOMWEB_CHANNEL_INFO_HOST);
        case ChannelWebService::MainSite:
            return QStringLiteral("https://" ROOMWEB_MAIN_WEB_HOST);
        case ChannelWebService::Embed:
            return testHost ? QStringLiteral("https://" ROOMWEB_TEST_WEB_EMBED_HOST)
                            : QStringLiteral("https://" ROOMWEB_WEB_EMBED_HOST);
        case ChannelWebService::Channel:
            return QStringLiteral("https://" ROOMWEB_CHANNEL_WEB_HOST);
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer.
    return QString();
}

}  // namespace lumo
