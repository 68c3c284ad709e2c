// The local part of the channel user search: every member of the client's user table
// matched against a keyword by nick, by the pinyin of the nick and by public number, the
// best few handed out. It runs synchronously; GUI thread only.
#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <vector>

#include "client/channelservice.h"
#include "kzbase/commgr.h"
#include "kzbase/datatable.h"
#include "kzbase/sigslot.h"
#include "kzbase/unk.h"
#include "roomweb/channeltree/search/usersearchrows.h"

// One member found by the local search.
struct LumoSearchResultInfoData {
    quint64 uid = 0;
    quint32 role = 0;    // "dwRole"
    quint32 gender = 0;  // "btSex"
    QString nick;

    bool operator==(const LumoSearchResultInfoData& other) const {
        return uid == other.uid && role == other.role && gender == other.gender &&
               nick == other.nick;
    }
};
Q_DECLARE_METATYPE(LumoSearchResultInfoData)

class LumoChannelUserSearchData : public QObject, public sigslot::has_slots {
    Q_OBJECT
    Q_PROPERTY(quint32 maxResultCount READ maxResultCount WRITE setMaxResultCount)
public:
    LumoChannelUserSearchData(IKZComRoot* comRoot, QObject* parent);
    ~LumoChannelUserSearchData() override;

    quint32 maxResultCount() const { return m_maxResultCount; }
    void setMaxResultCount(quint32 count) { m_maxResultCount = count; }

    // Matches every member against the keyword and emits searchFinished once: the members
    // whose nick (full-width forms as ASCII, case ignored) equals the keyword, then those
    // whose nick holds it, then those whose public number holds it, each in the table's
    // order; then the matches by pinyin, best first; each member once, at most
    // maxResultCount places taken. The client's rows are read again only when its user
    // table said that a member came, went or changed nick or number since the last read,
    // or when it holds another number of rows: otherwise what was kept of them answers.
    void search(const QString& keyword);

signals:
    void searchFinished(QList<LumoSearchResultInfoData> result);

private:
    // The records of the first uids of m_resultUids, as pages are shown them.
    void collectResult();
    // Watches the user table of `users` for changes, once for each user list.
    void watch(ILumoChannelUserList* users);
    void onUserTable(int kind, Data::IRowSet* rows, Data::IRowSet* before);

    comptr<IKZComRoot> m_comRoot;
    QString m_keyword;
    QList<LumoSearchResultInfoData> m_result;
    // By the table's rows, as the last search read them.
    UserSearchRows m_rows;
    // The user list whose table is watched, held so that another is told from it.
    comptr<ILumoChannelUserList> m_watched;
    // The table changed since m_rows was read; the public numbers were not read with it.
    bool m_stale = true;
    bool m_numbersKept = false;
    // The matches in rank order, each once: as many as the result may take.
    std::vector<quint64> m_resultUids;
    quint32 m_maxResultCount = 0;
};
