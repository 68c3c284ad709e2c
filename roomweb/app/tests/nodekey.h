// The environment variable under which the client names its registry node.
#pragma once

inline constexpr char kKeyVar[] = "regnodekey_{0DBE9D6F-6373-4611-BED8-E6BB62B1228B}";
