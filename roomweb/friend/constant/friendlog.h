// The friend module's log tags: every line of the module is written under kFriendTag,
// errors under kFriendErrorTag.
#pragma once

namespace mf {
inline constexpr char kFriendTag[] = "RazaRuzizid";
inline constexpr char kFriendErrorTag[] = "MakeFriendError";
}  // namespace mf
