/*
 * Walks the converter's meta-object property by property and reads each value from the converter
 * into a map keyed by property name.
 */
#include "roomweb/channel/base/variantconvertor.h"

#include <QMetaObject>
#include <QMetaProperty>

QVariantMap convertorToVariantMap(const QObject& convertor) {
    QVariantMap map;
    const QMetaObject* meta = convertor.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        map.insert(QString::fromLatin1(property.name()), property.read(&convertor));
    }
    return map;
}
