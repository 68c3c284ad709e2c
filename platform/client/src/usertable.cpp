// The stand-in client's table of a channel's users, its users made quickly for channels
// of many, the notices of users' properties, and the user search of huge channels.
#include <QStringList>

#include "client/testing.h"
#include "rowfilter.h"

namespace client::testing {

namespace {

// The rows of a query, in the table's order: those of the users' bags, then the quick
// users' (shared between queries).
class UserRows final : public Object<Data::IRowSet> {
public:
    // Answers queries on a user list. UserTable first filters the ordinary user bags, then appends
    // the quick users that pass the same filter, and UserRows presents both as one indexed row
    // set. Quick users are QuickBag records made from QuickUser values. For each distinct list of
    // field ids they are filtered once, and the result is cached in m_quickRows and shared by
    // every row set made for that list. addQuickUsers clears the cache. QuickBag answers only six
    // field ids and returns nothing for text, raw or side values.
    UserRows(std::vector<comptr<IPropBagWrapper>> rows, ChannelUserList::QuickRows quick)
        : m_rows(std::move(rows)), m_quick(std::move(quick)) {}
    // With 2 ordinary rows and 3 quick rows, count is 5.
    uint32_t count() override { return uint32_t(m_rows.size() + m_quick->size()); }
    comptr<IPropBagWrapper> row(uint32_t index) override {
        if (index < m_rows.size())
            return m_rows[index];
        // Quick rows follow the ordinary ones. With 2 ordinary rows, index 3 gives quick row 1,
        // and any index of 5 or more gives an empty pointer.
        index -= uint32_t(m_rows.size());
        return index < m_quick->size() ? (*m_quick)[index] : comptr<IPropBagWrapper>();
    }

private:
    std::vector<comptr<IPropBagWrapper>> m_rows;
    // A shared pointer to the cached vector. A later addQuickUsers only drops the cache's copy, so
    // rows already handed out do not change.
    ChannelUserList::QuickRows m_quick;
};

// The table of a user list: the bags of `users` in uid order, then the quick users in
// order, read at each query; it keeps the list.
class UserTable final : public Object<Data::ITable> {
public:
    explicit UserTable(ChannelUserList* list) : m_list(list) {}

    comptr<Data::IRowSet> query(const Data::CFilterAND& filter) override {
        std::vector<comptr<IPropBagWrapper>> rows;
        const auto take = [&](IPropBagWrapper* bag) {
            if (passesFilter(bag, filter))
                rows.emplace_back(bag);
        };
        // The users map is ordered by uid, so ordinary rows come out in uid order.
        for (const auto& user : m_list->users)
            take(user.second.get());
        return comptr<Data::IRowSet>(
            new UserRows(std::move(rows), m_list->quickRows(filter.notNullIds())));
    }

    comptr<IPropBagWrapper> find(uint64_t key) override {
        // Ordinary users are searched first, so a uid present in both gives the ordinary bag.
        auto it = m_list->users.find(key);
        if (it != m_list->users.end())
            return comptr<IPropBagWrapper>(it->second.get());
        return m_list->quickUser(key);
    }

private:
    // A counted reference that keeps the list alive for as long as the table.
    comptr<ChannelUserList> m_list;
};

// A record of a quick user: its fields compared by id, no name looked up.
class QuickBag final : public Object<IPropBagWrapper> {
public:
    explicit QuickBag(const ChannelUserList::QuickUser& user) : m_user(user) {}

    int has(const NAME_ID& id) override {
        const Field f = field(id);
        // A dwPid of 0 counts as absent, so a filter that requires dwPid drops quick users with no
        // sub-channel. The other five known fields count as present even when they are 0.
        return f != Field::None && (f != Field::Pid || m_user.pid != 0);
    }
    const wchar_t* getString(const NAME_ID& id) override {
        return field(id) == Field::Nickname ? m_user.nickname.c_str() : nullptr;
    }
    uint64_t getUInt64(const NAME_ID& id) override {
        switch (field(id)) {
            case Field::Uid:
                return m_user.uid;
            case Field::LumoId:
                return m_user.lumoId;
            case Field::Role:
                return m_user.role;
            case Field::Sex:
                return m_user.sex;
            case Field::Pid:
                return m_user.pid;
            default:
                return 0;
        }
    }
    // The narrower reads truncate getUInt64: a uid of 0x100000002 read as UInt32 gives 2, and
    // getBool is true for any nonzero value.
    uint32_t getUInt32(const NAME_ID& id) override { return uint32_t(getUInt64(id)); }
    uint8_t getByte(const NAME_ID& id) override { return uint8_t(getUInt64(id)); }
    int getBool(const NAME_ID& id) override { return getUInt64(id) != 0; }
    const uint8_t* getRaw(const NAME_ID&, uint32_t& length) override {
        length = 0;
        return nullptr;
    }
    int isChanged(const NAME_ID&) override { return 0; }
    const wchar_t* getTextByKey(const wchar_t*) override { return nullptr; }
    void setTextByKey(const wchar_t*, const wchar_t*) override {}
    int hasSideValue(const NAME_ID&) override { return 0; }
    uint32_t getSideValue(const NAME_ID&) override { return 0; }
    void setSideValue(const NAME_ID&, uint32_t) override {}

private:
    enum class Field { None, Uid, Nickname, LumoId, Role, Sex, Pid };
    static Field field(NAME_ID id) {
        // Function-local statics, so each name is turned into an id only once, on the first call.
        static const NAME_ID uid = insert_name_id(L"dwUid");
        static const NAME_ID nickname = insert_name_id(L"strNickname");
        static const NAME_ID lumoId = insert_name_id(L"dwLumoId");
        static const NAME_ID role = insert_name_id(L"dwRole");
        static const NAME_ID sex = insert_name_id(L"btSex");
        static const NAME_ID pid = insert_name_id(L"dwPid");
        if (id == uid)
            return Field::Uid;
        if (id == nickname)
            return Field::Nickname;
        if (id == lumoId)
            return Field::LumoId;
        if (id == role)
            return Field::Role;
        if (id == sex)
            return Field::Sex;
        if (id == pid)
            return Field::Pid;
        return Field::None;
    }

    ChannelUserList::QuickUser m_user;
};

QString numberText(uint64_t value) {
    return QString::number(qulonglong(value));
}

}  // namespace

comptr<Data::ITable> ChannelUserList::getUserTable() {
    if (!offersUserTable)
        return {};
    return comptr<Data::ITable>(new UserTable(this));
}

comptr<IPropBagWrapper> ChannelUserList::quickUser(uint64_t uid) const {
    auto it = m_quickIndex.find(uid);
    // The index holds positions in m_quickUsers.
    return it == m_quickIndex.end() ? comptr<IPropBagWrapper>() : m_quickUsers[it->second];
}

sigslot::signal1<IPropBagList*>& ChannelUserList::usersPropertyChanged(
    const std::vector<NAME_ID>& ids) {
    QStringList names;
    for (NAME_ID id : ids) {
        const wchar_t* name = query_name(id);
        // An id with no known name is logged as its number.
        names << (name ? QString::fromWCharArray(name) : QString::number(id));
    }
    propertyWatches.record(QStringLiteral("watch(%1)").arg(names.join(QLatin1Char(','))));
    return m_usersPropertyChanged;
}

ChannelUserList::QuickRows ChannelUserList::quickRows(const std::vector<NAME_ID>& ids) {
    // operator[] inserts an empty entry for a new id list, which is then filled once. The key is
    // the exact vector, so the same ids in a different order get a separate entry.
    QuickRows& rows = m_quickRows[ids];
    if (!rows) {
        Data::CFilterAND filter;
        for (NAME_ID id : ids)
            filter.notNull(id);
        auto passing = std::make_shared<std::vector<comptr<IPropBagWrapper>>>();
        for (const comptr<IPropBagWrapper>& quick : m_quickUsers)
            if (passesFilter(quick.get(), filter))
                passing->push_back(quick);
        rows = std::move(passing);
    }
    return rows;
}

void ChannelUserList::addQuickUsers(const std::vector<QuickUser>& quick) {
    // The cache is cleared because new quick users may pass filters that have already been cached.
    m_quickRows.clear();
    m_quickUsers.reserve(m_quickUsers.size() + quick.size());
    for (const QuickUser& user : quick) {
        // A uid added twice points the index at the newer record, but both records stay in
        // m_quickUsers and both appear in query rows.
        m_quickIndex[user.uid] = m_quickUsers.size();
        m_quickUsers.emplace_back(new QuickBag(user));
    }
}

IUnk* ChannelUserList::queryMore(const char* id) {
    // Beyond the base interfaces, only the voice interface is answered, and only when voice is
    // set. The reference returned is added for the caller.
    if (!voice || std::strcmp(id, kz_interface_id<ILumoChannelVoiceInfo>::text()) != 0)
        return nullptr;
    voice->AddRef();
    return voice.get();
}

void ChannelInfo::searchHugeChannelUsers(const std::wstring& keyword) {
    calls.record(
        QStringLiteral("searchHugeChannelUsers(%1)").arg(QString::fromStdWString(keyword)));
}

void ChannelInfo::searchMore(const std::wstring& keyword, uint64_t lastUid) {
    // lastUid goes through numberText so the full 64-bit value takes the qulonglong overload.
    calls.record(QStringLiteral("searchMore(%1,%2)")
                     .arg(QString::fromStdWString(keyword), numberText(lastUid)));
}

void ChannelInfo::locateUserNotInChannel(uint64_t uid) {
    calls.record(QStringLiteral("locateUserNotInChannel(%1)").arg(numberText(uid)));
}

}  // namespace client::testing
