// Variants to Qt values and back, and calls of a QObject's methods with variants.
#include "qtvalues.h"

#include <QMetaMethod>
#include <QStringList>

namespace farobject::detail {

using weftrpc::Variant;

// Converts recursively: each weftrpc type becomes the matching Qt type, and lists and maps are
// converted element by element, so a map of lists arrives as a QVariantMap holding QVariantLists.
QVariant toQVariant(const Variant& value) {
    switch (value.type()) {
        case Variant::Type::Null:
            return QVariant();
        case Variant::Type::Bool:
            return value.toBool();
        case Variant::Type::Int32:
            return value.toInt();
        case Variant::Type::UInt32:
            return value.toUInt32();
        case Variant::Type::String:
            return QString::fromStdString(value.toString());  // UTF-8
        case Variant::Type::List: {
            QVariantList list;
            for (const Variant& element : value.toList())
                list.append(toQVariant(element));
            return list;
        }
        case Variant::Type::Map: {
            QVariantMap map;
            for (const auto& [key, element] : value.toMap())
                map.insert(QString::fromStdString(key), toQVariant(element));
            return map;
        }
    }
    // A type the switch does not list ends here as an invalid QVariant, the same as Null.
    return QVariant();
}

// Switches on the exact userType. Narrower signed integers widen to int32 and narrower unsigned
// ones to uint32. A QByteArray's bytes become a string as they are. A QStringList goes through
// toList, so each QString becomes a string. Any other type, such as double or qint64, becomes a
// null Variant.
Variant fromQVariant(const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::Bool:
            return value.toBool();
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            return static_cast<int32_t>(value.toInt());
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return static_cast<uint32_t>(value.toUInt());
        case QMetaType::QString:
            return value.toString().toStdString();
        case QMetaType::QByteArray:
            return value.toByteArray().toStdString();
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            Variant::List list;
            for (const QVariant& element : value.toList())
                list.push_back(fromQVariant(element));
            return list;
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            Variant::Map map;
            // A QVariantHash is first turned into a QVariantMap, so the keys are walked in sorted
            // order.
            const QVariantMap m = value.toMap();
            for (auto it = m.cbegin(); it != m.cend(); ++it)
                map[it.key().toStdString()] = fromQVariant(it.value());
            return map;
        }
        default:
            return Variant();
    }
}

// Q_INVOKABLE methods count at any access. Slots count only when public. Signals and constructors
// never count.
bool isPublished(const QMetaMethod& method) {
    return method.methodType() == QMetaMethod::Method ||
           (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public);
}

bool invokeWithVariants(QObject* object, int methodIndex, const Variant::List& arguments,
                        Variant* result) {
    const QMetaObject* meta = object->metaObject();
    // Indices below QObject's own method count belong to QObject itself (such as deleteLater), so
    // they are refused along with indices past the end.
    if (methodIndex < QObject::staticMetaObject.methodCount() || methodIndex >= meta->methodCount())
        return false;
    const QMetaMethod method = meta->method(methodIndex);
    // QMetaMethod::invoke takes at most ten arguments, so a longer method is refused rather than
    // called with some arguments dropped.
    constexpr int kMaxArguments = 10;
    if (!isPublished(method) || method.parameterCount() != int(arguments.size()) ||
        method.parameterCount() > kMaxArguments)
        return false;

    // A value that does not convert to the parameter's type is passed as that type's
    // default value.
    QVariant values[kMaxArguments];
    // Slots past the parameter count stay default-constructed, with no type name, and invoke reads
    // such a slot as no argument.
    QGenericArgument generic[kMaxArguments];
    // The names are kept in this local list because each QGenericArgument points into them until
    // invoke returns.
    const QList<QByteArray> names = method.parameterTypes();
    for (int i = 0; i < method.parameterCount(); ++i) {
        const int type = method.parameterType(i);
        // A parameter type Qt cannot build from a QVariant cannot be passed, so the call is
        // refused.
        if (type == QMetaType::UnknownType)
            return false;
        QVariant v = toQVariant(arguments[size_t(i)]);
        // Example: "x" for an int parameter fails to convert and becomes 0, while true becomes 1.
        // A QVariant parameter skips conversion and receives the QVariant itself.
        if (type != QMetaType::QVariant && !v.convert(type))
            v = QVariant(type, nullptr);
        // The array keeps the converted values alive, so the constData pointers stay valid through
        // the call.
        values[i] = v;
        generic[i] = QGenericArgument(
            names[i].constData(), type == QMetaType::QVariant ? static_cast<const void*>(&values[i])
                                                              : values[i].constData());
    }

    const int returnType = method.returnType();
    QVariant answer;
    QGenericReturnArgument returned;
    // For a QVariant return, `answer` itself receives the result. For any other known type,
    // `answer` is first built with that type's default value and the method writes into its
    // storage. A void or unknown return leaves `returned` empty and `answer` null, so the result
    // is a null Variant.
    if (returnType == QMetaType::QVariant) {
        returned = QGenericReturnArgument(method.typeName(), &answer);
    } else if (returnType != QMetaType::Void && returnType != QMetaType::UnknownType) {
        answer = QVariant(returnType, nullptr);
        returned = QGenericReturnArgument(method.typeName(), answer.data());
    }
    // A direct connection runs the method on this thread before invoke returns, so `answer` is
    // already filled.
    if (!method.invoke(object, Qt::DirectConnection, returned, generic[0], generic[1], generic[2],
                       generic[3], generic[4], generic[5], generic[6], generic[7], generic[8],
                       generic[9]))
        return false;
    // `result` may be null when the caller does not want the answer.
    if (result)
        *result = fromQVariant(answer);
    return true;
}

}  // namespace farobject::detail
