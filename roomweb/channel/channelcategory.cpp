/*
 * Maps a category number to its fixed page text with one switch.
 */
#include "roomweb/channel/channelcategory.h"

QString channelCategoryText(int category) {
    switch (category) {
        case 0:
            return QStringLiteral("game");
        case 1:
            return QStringLiteral("fun");
        case 3:
            return QStringLiteral("education");
        case 4:
            return QStringLiteral("financial");
        case 5:
            return QStringLiteral("interactions");
        case 6:
            return QStringLiteral("yuezhan");
        // Category 2, negative numbers and anything above 6 land here, so 2 also reads "other".
        default:
            return QStringLiteral("other");
    }
}
