// GoogleTest prints Qt texts as text (lists of them as lists of texts) instead of as
// arrays of UTF-16 units.
#pragma once

#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
