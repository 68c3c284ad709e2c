// What the bulletin panel reads from outside: the web feeds' replies (advertisements,
// the on-air card's background, live recommendations), the user-information reply that
// carries the card user's avatar, and the stored list of sub-channels whose web bulletin
// the user closed; and the level map sent with the card. Pure functions, any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>
#include <cstdint>
#include <string>

namespace lumo::bulletin {

// Numbers in the feeds' replies are read from their members' texts: a signed decimal
// number that is the whole text (0 otherwise), or the unsigned decimal digits at the start
// of the text (0 when there are none; held at the 32-bit maximum beyond it). The wide
// forms read the texts as the JSON reader gives them, with the same answers.
int signedNumber(const QString& text);
int signedNumber(const std::wstring& text);
quint32 leadingUnsigned(const QString& text);
quint32 leadingUnsigned(const std::wstring& text);

// ---- Advertisements ----

struct AdItem {
    QString img;
    QString link;
    QString text;
};

// The reply's items in priority order, smallest first, items of equal priority in their
// reply order; missing members give empty texts and a reply without "data" no items.
// Answers 0, or the error: -3 an empty body, -4 not JSON, -5 no object or array at the
// root, or the reply's own non-zero "code" (then `items` is left as it was).
int readAdvertisements(const QByteArray& body, QVector<AdItem>& items);
// {"imageUrl", "clickLink", "text"} per item, in order.
QVariantList advertisementsForPage(const QVector<AdItem>& items);

// ---- The card background ----

struct CardBackground {
    QString imageUrl;
    QString clickUrl;
    QString tip;
};

// The "backgroundPic" of the reply's first member; false when the reply is not JSON or
// either is missing. Its missing texts are empty.
bool readCardBackground(const QByteArray& body, CardBackground& out);

// ---- Live recommendations ----

struct LiveItem {
    quint32 sid = 0;
    quint32 ssid = 0;
    quint32 users = 0;
    QString thumb;
    QString frontTag;
};

// The refresh period never goes below a minute nor beyond a day.
constexpr qint64 kMinLivePeriodMs = 60 * 1000;
constexpr qint64 kMaxLivePeriodMs = 24 * 60 * 60 * 1000;

struct LiveReply {
    enum Outcome {
        Unreadable,  // empty, not JSON or no object or array at the root
        Stopped,     // "code" is 1: no refresh
        Refresh,     // refresh after `periodMs`; the items when `hasData`
    };
    Outcome outcome = Unreadable;
    qint64 periodMs = 0;
    bool hasData = false;     // "data" is an object or an array
    QVector<LiveItem> items;  // its elements that are objects or arrays, in order
};
LiveReply readLiveShows(const QByteArray& body);
// {"id": sid, "sid": ssid, "users", "thumbUrl", "tag"} per item, in order.
QVariantList liveShowsForPage(const QVector<LiveItem>& items);

// ---- The card user's avatar ----

struct UserLogo {
    int logoIndex = 0;
    QString hdLogo;
    quint64 id = 0;
};
// "logo_index", "hd_logo_100" and "id" of the first element of "uinfos"; false when the
// text is not JSON or has no first element.
bool readUserLogo(const std::string& json, UserLogo& out);

// ---- Closed sub-channels ----

// (sub-channel id, second value) pairs; the second value is written 0.
using ClosedChannels = QList<QPair<quint32, quint32>>;
// At most this many pairs are read and kept.
constexpr int kMaxClosedChannels = 50;

// The stored text "3|0|17|0": numbers joined by "|", two per pair. The first 50 pairs;
// a part that is no unsigned decimal number reads 0, an odd last part is ignored.
ClosedChannels parseClosedChannels(const QString& stored);
// Keeps the last 50 pairs.
void trimClosedChannels(ClosedChannels& pairs);
// The pairs in the stored form.
QString formatClosedChannels(const ClosedChannels& pairs);

// ---- The card's level ----

// The level map of a user with `points` ("dwUinfoJifen") and `level` (the client's level
// of those points): "points", "hours" to the next level, "levelicon" (the level in base
// 4), "level", "isVIP" and "iconIdx". Computed in 64 bits; numbers beyond an int are held
// at its bounds.
QVariantMap levelInfo(uint32_t points, qint64 level, bool isVip);

}  // namespace lumo::bulletin
