// Variants to Qt values and back, and calls of a QObject's methods with variants.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QVariant>

#include "weftrpc/variant.h"

namespace farobject::detail {

QVariant toQVariant(const weftrpc::Variant& value);
// Types without a variant form become null.
weftrpc::Variant fromQVariant(const QVariant& value);
// Invokable methods and public slots are published; signals and the rest are not.
bool isPublished(const QMetaMethod& method);
// Calls the published method of that index with the arguments converted to its
// parameter types; false (and nothing called) for another index or argument count.
bool invokeWithVariants(QObject* object, int methodIndex, const weftrpc::Variant::List& arguments,
                        weftrpc::Variant* result);

}  // namespace farobject::detail
