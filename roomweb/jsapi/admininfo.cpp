/*
 * Turns an AdminInfo into a QVariantMap through the shared variant conversion template.
 */
#include "roomweb/jsapi/admininfo.h"

#include "roomweb/jsapi/variantconvertor.h"

QVariantMap AdminInfoConvertor::toVariantMap(const AdminInfo& info) {
    return convertToVariantMap<AdminInfoConvertor>(info);
}
