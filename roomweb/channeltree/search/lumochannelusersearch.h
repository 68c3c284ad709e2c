// The page object "ChannelUserSearch": search of the channel's members.
// - searchByKeyword: the local search (LumoChannelUserSearchData) over the client's user
//   table, answered at once with searchFinished, or resultNoChanged when the result is
//   the one handed out last.
// - hugeChannelSearch / hugeChannelSearchMore: the client's servers search a huge
//   channel; their answer is handed to the page 500 ms after it arrives, as
//   hugeChannelSearchFinished, and the members handed out are read again every 500 ms
//   and sent again when their data changed (resCode 99).
// - locateUser: the channel tree scrolls to a member, or the client shows one who is not
//   in the channel.
// Made by the channel with itself as parent; GUI thread only.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <string>
#include <vector>

#include "client/channelservice.h"
#include "roomweb/channel/base/lumochannelobject.h"
#include "roomweb/channeltree/search/lumochannelusersearchdata.h"

// A member found by the huge channel's search, as last handed to the page.
struct HugeChannelSearchHit {
    quint64 uid = 0;
    quint64 pid = 0;  // the sub-channel the member is in
    quint32 role = 0;
    quint32 gender = 0;
    QString nick;
    // 1 speaking now, 0 may type and speak in the channel, 2 otherwise.
    quint32 speakingState = 0;
    bool needRedName = false;

    bool operator==(const HugeChannelSearchHit& other) const;
    bool operator!=(const HugeChannelSearchHit& other) const { return !(*this == other); }
    QVariantMap toVariantMap() const;
};

class LumoChannelUserSearch : public LumoChannelObject {
    Q_OBJECT
public:
    LumoChannelUserSearch(QObject* channel, IKZComRoot* comRoot);
    ~LumoChannelUserSearch() override;

    // The resCode of a rejected huge-channel search.
    static constexpr quint32 kRejected = 4294967295u;
    // The resCode of a refresh of members handed out before.
    static constexpr quint32 kRefreshed = 99;

signals:
    // One map per member: "uid" (double), "role", "gender" (int), "nick".
    void searchFinished(QVariantList data);
    // ids: the uids handed out so far, 16 lower-case hexadecimal digits each, "0" for
    // none, empty for a refresh; data: one map per new or changed member.
    void hugeChannelSearchFinished(QByteArray ids, QVariantList data, quint32 resCode);
    void resultNoChanged();

private slots:
    void on_search_finished(QList<LumoSearchResultInfoData> result);
    void on_delayHandResult();
    void on_updateUsers();

public:
    Q_INVOKABLE void searchByKeyword(QString keyword);
    Q_INVOKABLE void hugeChannelSearch(QString keyword);
    Q_INVOKABLE void hugeChannelSearchMore();
    Q_INVOKABLE void locateUser(qreal uid);

private:
    comptr<ILumoChannelInfomation> channelInfo() const;
    // Subscribes the client's notices once; false while the channel information is
    // missing.
    void subscribe();
    void onSearchResult(std::vector<uint64_t> uids, std::wstring keyword, uint8_t code);
    void onSearchNotice() {}
    void onUsersPropertyChanged(IPropBagList* users);
    // Fills the hit from the client; false (the hit untouched) without the user list or
    // the member's record.
    bool fillHit(HugeChannelSearchHit& hit) const;
    // Reads every delivered member again; the maps of those whose hit changed.
    QVariantList refreshDelivered();
    QByteArray deliveredIds() const;
    void sortDelivered();

    QPointer<LumoChannelUserSearchData> m_data;
    QString m_keyword;
    QList<LumoSearchResultInfoData> m_lastResult;
    QVector<quint64> m_pending;
    QVector<quint64> m_delivered;
    QMap<quint64, HugeChannelSearchHit> m_hits;
    quint8 m_resultCode = 0;
    QTimer m_refresh;
    QTimer m_handOff;
    bool m_connected = false;
};
