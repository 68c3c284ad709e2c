// Rows of the stand-in client's data tables, for the change notices that tests raise
// (ChannelInfo::deliverChannelTable, ChannelUserList::deliverUserTable). Only tests and
// stand-in programs include this.
#pragma once

#include <initializer_list>
#include <vector>

#include "client/testing.h"

namespace client::testing {

// Rows in the order given.
class RowSet final : public Object<Data::IRowSet> {
public:
    uint32_t count() override { return static_cast<uint32_t>(rows.size()); }
    comptr<IPropBagWrapper> row(uint32_t index) override;

    static comptr<RowSet> of(std::initializer_list<comptr<PropBag>> bags);
    std::vector<comptr<PropBag>> rows;
};

}  // namespace client::testing
