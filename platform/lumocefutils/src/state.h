// The parts of lumocefutils::testing::reset(), each beside the state it restores.
#pragma once

namespace lumocefutils::detail {

void resetProxy();
void resetDownloads();

}  // namespace lumocefutils::detail
