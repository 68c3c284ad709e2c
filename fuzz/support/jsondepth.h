// What counts as a JSON document from outside, for the targets of its readers: JSON as
// RapidJSON parses it, nested no deeper than the readers allow.
#pragma once

#include <rapidjson/document.h>

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "roomweb/core/jsonhelper.h"

namespace fuzz {

// The deepest nesting of arrays and objects in `value` (0 for a scalar), walked without
// recursion.
inline unsigned jsonDepth(const rapidjson::Value& value) {
    unsigned deepest = 0;
    std::vector<std::pair<const rapidjson::Value*, unsigned>> todo{{&value, 0}};
    while (!todo.empty()) {
        const auto [v, depth] = todo.back();
        todo.pop_back();
        if (v->IsArray()) {
            deepest = std::max(deepest, depth + 1);
            for (const rapidjson::Value& element : v->GetArray())
                todo.emplace_back(&element, depth + 1);
        } else if (v->IsObject()) {
            deepest = std::max(deepest, depth + 1);
            for (const auto& member : v->GetObject())
                todo.emplace_back(&member.value, depth + 1);
        }
    }
    return deepest;
}

// Parses `size` bytes into `document` (iteratively); true when they are JSON nested no
// deeper than lumo::kJsonMaxDepth.
inline bool isAcceptedJson(rapidjson::Document& document, const char* data, size_t size) {
    document.Parse<rapidjson::kParseIterativeFlag>(data, size);
    return !document.HasParseError() && jsonDepth(document) <= lumo::kJsonMaxDepth;
}

}  // namespace fuzz
