/*
 * Converts one manager entry into a page map through the shared converter template.
 */
#include "roomweb/channel/admininfo.h"

#include "roomweb/channel/base/variantconvertor.h"

QVariantMap AdminInfoConvertor::toVariantMap(const AdminInfo& info) {
    return convertToVariantMap<AdminInfoConvertor>(info);
}
