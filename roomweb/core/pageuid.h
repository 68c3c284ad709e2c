// Uids that pages pass as JavaScript numbers (or in lists, as any variant) become the
// client's unsigned 64-bit uids through one rule: the value truncated toward zero;
// negative numbers and NaN give 0, 2^64 and above give 2^64 - 1.
#pragma once

#include <QVariant>
#include <QtGlobal>
#include <cstdint>

namespace lumo {

uint64_t uidFromPage(qreal value);
// Whole numbers of an integer type keep every bit (negative ones give 0); texts of a
// decimal number are read exactly; anything else is read as a number as above.
uint64_t uidFromPage(const QVariant& value);

}  // namespace lumo
