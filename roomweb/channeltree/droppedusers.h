// The users of a page's drop of several rows, as both tree views read them.
#pragma once

#include <QVariantList>
#include <cstdint>
#include <set>
#include <vector>

struct DroppedUsers {
    std::vector<uint64_t> named;      // in the order dropped
    std::vector<uint64_t> anonymous;  // in the order dropped
    // Both, ascending.
    std::set<uint64_t> all() const;
};

// Each entry a map: "dragId" the uid (0 when it is missing or not a number), and
// "isDragFolder" whether it is a sub-channel (true when it is missing or neither a
// number nor yes/no). Sub-channels are left out; anonymous users go apart, or in a huge
// channel are left out.
DroppedUsers droppedUsers(const QVariantList& items, bool hugeChannel);
