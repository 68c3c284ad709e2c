// The stand-in client's data tables and the channel tree's feed: tables over the bags of
// the sub-channels and users the client objects hold, queried by the fields a row must
// have; the moves of users, recorded.
#include <QStringList>
#include <map>

#include "client/testing.h"
#include "client/usertable.h"
#include "rowfilter.h"

namespace client::testing {

namespace {

// A table over a map of bags by key, read at each query; it keeps the map's owner.
template <typename Key>
class MapTable final : public Object<Data::ITable> {
public:
    // Presents a map of property bags as a Data::ITable. MapTable keeps a reference to the object
    // that owns the map and a reference to the map itself, and each query reads the map as it is
    // at that moment, so bags added later appear in later queries. RowSet is the plain row list
    // returned by these queries and built by tests. The user-move methods move no one: each is
    // logged as text in `moves`, and moveUser returns a configured answer.
    MapTable(IUnk* owner, const std::map<Key, comptr<PropBag>>& bags)
        : m_owner(owner), m_bags(bags) {}

    comptr<Data::IRowSet> query(const Data::CFilterAND& filter) override {
        comptr<RowSet> set = make<RowSet>();
        // Rows come out in ascending key order, keeping only bags that have every field the filter
        // names.
        for (const auto& [key, bag] : m_bags)
            if (passesFilter(bag.get(), filter))
                set->rows.push_back(bag);
        return comptr<Data::IRowSet>(set.get());
    }

    comptr<IPropBagWrapper> find(uint64_t key) override {
        auto it = m_bags.find(static_cast<Key>(key));
        // The key is narrowed to Key before the lookup, so this check rejects keys that only match
        // after truncation. With Key uint32_t, 0x100000005 narrows to 5 and would otherwise find
        // sub-channel 5.
        if (it == m_bags.end() || static_cast<uint64_t>(it->first) != key)
            return {};
        return comptr<IPropBagWrapper>(it->second.get());
    }

private:
    // Keeps the map's owner alive for as long as the table, because m_bags is only a reference
    // into that owner.
    comptr<IUnk> m_owner;
    const std::map<Key, comptr<PropBag>>& m_bags;
};

}  // namespace

comptr<IPropBagWrapper> RowSet::row(uint32_t index) {
    // An out-of-range index gives an empty pointer.
    return index < rows.size() ? comptr<IPropBagWrapper>(rows[index].get())
                               : comptr<IPropBagWrapper>();
}

comptr<RowSet> RowSet::of(std::initializer_list<comptr<PropBag>> bags) {
    comptr<RowSet> set = make<RowSet>();
    set->rows.assign(bags.begin(), bags.end());
    return set;
}

comptr<Data::ITable> ChannelInfo::getChannelTable() {
    // With offersChannelTable off, the page gets no table at all.
    if (!offersChannelTable)
        return {};
    return comptr<Data::ITable>(
        new MapTable<uint32_t>(static_cast<ILumoChannelInfomation*>(this), subChannels));
}

sigslot::signal3<int, Data::IRowSet*, Data::IRowSet*>& ChannelUserList::userTableChanged(
    const std::vector<NAME_ID>& watched) {
    // Every caller's watched ids are recorded, but all callers get the same signal.
    watchedFields.record(watched);
    return m_userTableChanged;
}

int ChannelUserList::moveUser(uint64_t uid, uint32_t fromSid, uint32_t toSid) {
    moves.record(QStringLiteral("moveUser(%1,%2,%3)").arg(uid).arg(fromSid).arg(toSid));
    return moveUserAnswer;
}

void ChannelUserList::moveAllUsers(uint32_t fromSid, uint32_t toSid) {
    moves.record(QStringLiteral("moveAllUsers(%1,%2)").arg(fromSid).arg(toSid));
}

namespace {

template <typename Uids>
QString uidList(const Uids& uids) {
    QStringList out;
    // Works for both a vector and a set; a set gives ascending uids.
    for (uint64_t uid : uids)
        out << QString::number(uid);
    return QLatin1Char('{') + out.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

void ChannelUserList::moveUsers(const std::vector<uint64_t>& uids, uint32_t toSid) {
    moves.record(QStringLiteral("moveUsers(%1,%2)").arg(uidList(uids)).arg(toSid));
}

void ChannelUserList::moveUsers(const std::vector<uint64_t>& uids, uint32_t fromSid,
                                uint32_t toSid) {
    moves.record(QStringLiteral("moveUsers(%1,%2,%3)").arg(uidList(uids)).arg(fromSid).arg(toSid));
}

void ChannelUserList::moveUserSet(uint32_t count, uint32_t asid, uint32_t fromSid, uint32_t toSid,
                                  const std::set<uint64_t>& uids) {
    moves.record(QStringLiteral("moveUserSet(%1,%2,%3,%4,%5)")
                     .arg(count)
                     .arg(asid)
                     .arg(fromSid)
                     .arg(toSid)
                     .arg(uidList(uids)));
}

}  // namespace client::testing
