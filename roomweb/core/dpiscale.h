// A length scaled by a DPI factor, as the window operations scale what pages give: the
// product in single precision, truncated toward zero. A page's huge length stays a
// number (bounded to int) rather than overflowing.
#pragma once

#include <algorithm>
#include <limits>

namespace lumo {

inline int scaledByDpi(int length, float factor) {
    const double value = static_cast<float>(length) * factor;
    return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

}  // namespace lumo
