// How a record becomes the map that pages receive. A record kind declares a small QObject
// converter (its VariantConvertor) holding the record, with one read-only property per
// field in the field order, named and typed as pages see the field. The map carries every
// property of the converter's meta-object from index 0, so also QObject's "objectName"
// (an empty text); adding a field for pages means adding a field and a property.
// Used by the manager list and by the channel tree's rows. Any thread that owns the
// converter.
#pragma once

#include <QObject>
#include <QVariantMap>

// Every property of the converter, name to value.
QVariantMap convertorToVariantMap(const QObject& convertor);

// The map of `record` through its converter kind, made for this one conversion.
template <typename Convertor, typename Record>
QVariantMap convertToVariantMap(const Record& record) {
    const Convertor convertor(record);
    return convertorToVariantMap(convertor);
}
