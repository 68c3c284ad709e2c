/*
 * Turns a uid sent by a page, whether a double or a variant of any type, into an unsigned 64-bit
 * uid. The variant overload reads integer and text types exactly and sends every other type to the
 * double overload.
 */
#include "roomweb/core/pageuid.h"

#include <limits>

namespace lumo {

uint64_t uidFromPage(qreal value) {
    // The conversion of a double outside 0 to 2^64 is undefined: the rule is decided here.
    if (!(value > 0))
        return 0;
    // The bound is 2^64 exactly, the first double that no longer fits.
    if (value >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    // The cast truncates toward zero: 3.9 gives 3.
    return static_cast<uint64_t>(value);
}

uint64_t uidFromPage(const QVariant& value) {
    switch (value.userType()) {
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return value.toULongLong();
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::SChar: {
            const qlonglong n = value.toLongLong();
            // A negative value such as -5 gives 0, and non-negative values keep every bit.
            return n < 0 ? 0 : static_cast<uint64_t>(n);
        }
        case QMetaType::QString:
        case QMetaType::QByteArray: {
            bool ok = false;
            // Text such as "18446744073709551615" is read exactly, where a double would round it.
            const qulonglong n = value.toString().toULongLong(&ok, 10);
            if (ok)
                return n;
            break;
        }
        default:
            break;
    }
    return uidFromPage(value.toDouble());
}

}  // namespace lumo
