#include "roomweb/channeltree/search/lumochannelusersearchdata.h"

#include <algorithm>
#include <unordered_set>

#include "client/channelservice.h"
#include "roomweb/channeltree/search/pinyinmatcher.h"
#include "roomweb/core/displaynamefilter.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/host/channelaccess.h"
#include "roomweb/host/nameids.h"
#include "roomweb/host/propbagreader.h"
#include "roomweb/host/sigslothelpers.h"

namespace {

// The rank of a match: the nick equals the keyword, the nick holds it, the public
// number holds it.
enum Rank { EqualNick = 1, NickHolds = 2, NumberHolds = 3 };

struct Match {
    quint64 uid;
    int rank;
};

bool allDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// Whether the decimal text of a non-zero number holds `digits`, written on the stack.
bool numberHolds(quint64 number, const QString& digits) {
    char16_t text[20];
    int start = 20;
    do {
        text[--start] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number);
    return QStringView(text + start, 20 - start).contains(QStringView(digits));
}

// The nick as pages are shown it: filtered where it needs it (an empty nick does), six
// U+FFE7 when filtering leaves nothing; empty without a nick, the public number then.
QString shownNick(const PropBagReader& user) {
    QString nick;
    if (user.has(nameid::strNickname)) {
        const wchar_t* text = user.getString(nameid::strNickname);
        text = text ? text : L"";
        nick = QString::fromWCharArray(text);
        const DisplayNameFilter& filter = DisplayNameFilter::instance();
        if (filter.needsFiltering(text)) {
            filter.filter(nick);
            if (nick.isEmpty())
                nick = QString(6, QChar(0xFFE7));
        }
    }
    if (nick.isEmpty()) {
        if (const quint64 number = user.getUInt64(nameid::dwLumoId))
            nick = QString::number(number);
    }
    return nick;
}

// The fields whose changes make the kept rows stale.
const std::vector<NAME_ID>& watchedFields() {
    static const std::vector<NAME_ID> fields = {nameid::dwUid, nameid::strNickname,
                                                nameid::dwLumoId};
    return fields;
}

}  // namespace

LumoChannelUserSearchData::LumoChannelUserSearchData(IKZComRoot* comRoot, QObject* parent)
    : QObject(parent), m_comRoot(comRoot) {}

LumoChannelUserSearchData::~LumoChannelUserSearchData() = default;

void LumoChannelUserSearchData::watch(ILumoChannelUserList* users) {
    if (m_watched.get() == users)
        return;
    if (m_watched)
        sigslotDisconnect(m_watched->userTableChanged(watchedFields()), this);
    m_watched = comptr<ILumoChannelUserList>(users);
    if (users)
        sigslotConnect(users->userTableChanged(watchedFields()), this,
                       &LumoChannelUserSearchData::onUserTable);
    m_stale = true;
}

void LumoChannelUserSearchData::onUserTable(int, Data::IRowSet*, Data::IRowSet*) {
    m_stale = true;
}

void LumoChannelUserSearchData::search(const QString& keyword) {
    m_keyword = keyword;
    m_resultUids.clear();
    comptr<ILumoChannelUserList> users = channelUserList();
    watch(users.get());
    comptr<Data::ITable> table = users ? users->getUserTable() : comptr<Data::ITable>();
    comptr<Data::IRowSet> rows =
        table ? table->query(Data::CFilterAND().notNull(nameid::dwUid)) : comptr<Data::IRowSet>();
    const uint32_t rowCount = rows ? rows->count() : 0;
    if (rowCount != m_rows.size())
        m_stale = true;
    m_rows.resize(rowCount);
    if (rowCount == 0) {
        m_result.clear();
        emit searchFinished(m_result);
        return;
    }

    // A full-width keyword finds what its ASCII form finds.
    const QString key = lumoutils::toHalfWidth(keyword);
    const bool byNumber = allDigits(key);
    // A nick holds the keyword only where it has each of the keyword's units.
    const uint64_t keyUnits = UserSearchRows::unitBits(key);
    const uint32_t keyLength = uint32_t(key.size());
    PinyinMatcher pinyin(key);
    // No more pinyin matches are taken than the result has places (the table holds each
    // member once).
    pinyin.keepBest(m_maxResultCount);
    const bool byPinyin = !pinyin.matchesNothing();
    std::vector<Match> matches;
    const auto match = [&](const UserSearchRows::Row& row) {
        const QStringView nick = m_rows.nick(row);
        if ((keyUnits & ~row.units) == 0 && row.length >= keyLength &&
            nick.contains(key, Qt::CaseInsensitive))
            matches.push_back({row.uid, row.length == keyLength ? EqualNick : NickHolds});
        else if (row.length != 0 && byPinyin)
            pinyin.add(nick, row.uid, m_rows.parse(row));
        if (byNumber && row.number && numberHolds(row.number, key))
            matches.push_back({row.uid, NumberHolds});
    };
    if (m_stale || (byNumber && !m_numbersKept)) {
        // The table's rows are the members' records.
        for (uint32_t i = 0; i < rowCount; ++i) {
            comptr<IPropBagWrapper> bag = rows->row(i);
            if (!bag) {
                m_rows.row(i).absent = true;
                continue;
            }
            UserSearchRows::Row& row = m_rows.refresh(i, bag->getUInt64(nameid::dwUid),
                                                      bag->getString(nameid::strNickname));
            if (byNumber)
                row.number = bag->getUInt64(nameid::dwLumoId);
            match(row);
        }
        m_stale = false;
        m_numbersKept = byNumber;
    } else {
        for (uint32_t i = 0; i < rowCount; ++i) {
            const UserSearchRows::Row& row = m_rows.row(i);
            if (!row.absent)
                match(row);
        }
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.rank < b.rank; });

    // Only as many members as the result may take are needed, each at its first place.
    std::unordered_set<quint64> seen;
    auto take = [&](quint64 uid) {
        if (m_resultUids.size() < m_maxResultCount && seen.insert(uid).second)
            m_resultUids.push_back(uid);
        return m_resultUids.size() < m_maxResultCount;
    };
    bool more = true;
    for (size_t i = 0; more && i < matches.size(); ++i)
        more = take(matches[i].uid);
    if (more && !pinyin.matchesNothing()) {
        for (const PinyinMatcher::Match& match : pinyin.bestFirst()) {
            if (!take(match.uid))
                break;
        }
    }
    collectResult();
}

void LumoChannelUserSearchData::collectResult() {
    m_result.clear();
    comptr<ILumoChannelUserList> users = channelUserList();
    for (quint64 uid : m_resultUids) {
        comptr<IPropBagWrapper> bag = users ? users->getUserInfo(uid) : comptr<IPropBagWrapper>();
        if (!bag)
            continue;
        const PropBagReader user(bag.get());
        // A member without nick and number takes its place but adds no record.
        const QString nick = shownNick(user);
        if (nick.isEmpty())
            continue;
        m_result.append({user.getUInt64(nameid::dwUid), user.getUInt32(nameid::dwRole),
                         user.getByte(nameid::btSex), nick});
    }
    emit searchFinished(m_result);
}
