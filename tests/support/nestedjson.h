// JSON nested to a chosen depth, for the tests of the readers that limit the nesting of
// outside JSON. Header only.
#pragma once

#include <cstddef>
#include <string>

// `depth` arrays and objects in turn, an array outermost, `inner` innermost (an empty
// `inner` leaves the innermost, then an array, empty).
inline std::string nestedJson(size_t depth, const std::string& inner = "1") {
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += i % 2 ? "{\"k\":" : "[";
    text += inner;
    for (size_t i = depth; i-- > 0;)
        text += i % 2 ? "}" : "]";
    return text;
}
