// Pages of a huge channel's users: the client does not hand out every user of a huge
// channel, and the channel tree asks it for the pages it shows. The requests go to the
// channel information (ILumoChannelInfomation::requestUserPages); the answers come back
// on its notice userPagesAnswered.
#pragma once

#include <cstdint>
#include <vector>

// A request for a page of one channel's users, its fields in the client's order (the
// 32-bit client lays a request out in 40 bytes).
struct UserPageRequest {
    uint32_t sid = 0;
    uint64_t anchorUid = ~uint64_t(0);  // a user of that channel to page around; all ones: none
    int32_t position = 1;               // 1-based, in the channel's user order ("dwRank")
    uint32_t pageSize = 0;
    uint8_t first = 1;
    uint8_t locate = 0;          // 1 when the request follows the locating of a user
    std::vector<uint64_t> uids;  // the channel's users already shown, in row order

    bool operator==(const UserPageRequest& other) const {
        return sid == other.sid && anchorUid == other.anchorUid && position == other.position &&
               pageSize == other.pageSize && first == other.first && locate == other.locate &&
               uids == other.uids;
    }
    bool operator!=(const UserPageRequest& other) const { return !(*this == other); }
};

// One answer: the position of a user in a channel's user order.
struct UserPageAnswer {
    uint32_t sid = 0;
    uint64_t uid = 0;
    int32_t position = 0;
};
