#include "roomweb/messaging/bulletinreplies.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <vector>

#include "kzutility/json.h"
#include "roomweb/channel/base/userdisplay.h"

namespace lumo::bulletin {

namespace {

QString member(const KZJsonObject& object, const wchar_t* key) {
    return QString::fromStdWString(object.get(key));
}

int clampToInt(qint64 value) {
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

// The root of a reply that loads as JSON with an object or an array at its root; false
// for an empty body too.
bool loadReply(const QByteArray& body, KZJsonDocument& document, KZJsonObject& root) {
    if (body.isEmpty() || !document.loadFromData(body))
        return false;
    root = document.rootObject();
    return root.isValid();
}

}  // namespace

int signedNumber(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

quint32 leadingUnsigned(const QString& text) {
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    quint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + quint64(text[i].unicode() - '0');
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return quint32(value);
}

// ---- Advertisements ----

int readAdvertisements(const QByteArray& body, QList<AdItem>& items) {
    if (body.isEmpty())
        return -3;
    KZJsonDocument document;
    if (!document.loadFromData(body))
        return -4;
    const KZJsonObject root = document.rootObject();
    if (!root.isValid())
        return -5;
    if (const int code = signedNumber(member(root, L"code")))
        return code;
    const KZJsonObject data = root.child(L"data");
    const int count = data.childCount();
    std::vector<int> priorities(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        priorities[size_t(i)] =
            signedNumber(QString::fromStdWString(data.child(i).get(L"priority")));
    std::vector<int> order(priorities.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return priorities[size_t(a)] < priorities[size_t(b)]; });
    items.clear();
    items.reserve(count);
    for (int index : order) {
        const KZJsonObject element = data.child(index);
        items.append({member(element, L"img"), member(element, L"link"), member(element, L"text")});
    }
    return 0;
}

QVariantList advertisementsForPage(const QList<AdItem>& items) {
    QVariantList list;
    list.reserve(items.size());
    for (const AdItem& item : items)
        list << QVariantMap{{QStringLiteral("imageUrl"), item.img},
                            {QStringLiteral("clickLink"), item.link},
                            {QStringLiteral("text"), item.text}};
    return list;
}

// ---- The card background ----

bool readCardBackground(const QByteArray& body, CardBackground& out) {
    KZJsonDocument document;
    KZJsonObject root;
    if (!loadReply(body, document, root))
        return false;
    const KZJsonObject picture = root.child(0).child(L"backgroundPic");
    if (!picture.isValid())
        return false;
    out = {member(picture, L"imageURL"), member(picture, L"targetURL"), member(picture, L"tip")};
    return true;
}

// ---- Live recommendations ----

LiveReply readLiveShows(const QByteArray& body) {
    LiveReply reply;
    KZJsonDocument document;
    KZJsonObject root;
    if (!loadReply(body, document, root))
        return reply;
    if (member(root, L"code") == QLatin1String("1")) {
        reply.outcome = LiveReply::Stopped;
        return reply;
    }
    reply.outcome = LiveReply::Refresh;
    const qint64 interval = leadingUnsigned(member(root, L"interval"));
    reply.periodMs = std::clamp(interval * 1000, kMinLivePeriodMs, kMaxLivePeriodMs);
    const KZJsonObject data = root.child(L"data");
    reply.hasData = data.isValid();
    const int count = data.childCount();
    for (int i = 0; i < count; ++i) {
        const KZJsonObject element = data.child(i);
        if (!element.isValid())
            continue;
        reply.items.append({leadingUnsigned(member(element, L"sid")),
                            leadingUnsigned(member(element, L"ssid")),
                            leadingUnsigned(member(element, L"users")), member(element, L"thumb"),
                            member(element, L"frontTag")});
    }
    return reply;
}

QVariantList liveShowsForPage(const QList<LiveItem>& items) {
    QVariantList list;
    list.reserve(items.size());
    for (const LiveItem& item : items)
        list << QVariantMap{{QStringLiteral("id"), item.sid},
                            {QStringLiteral("sid"), item.ssid},
                            {QStringLiteral("users"), item.users},
                            {QStringLiteral("thumbUrl"), item.thumb},
                            {QStringLiteral("tag"), item.frontTag}};
    return list;
}

// ---- The card user's avatar ----

bool readUserLogo(const std::string& json, UserLogo& out) {
    KZJsonDocument document;
    if (!document.loadFromData(QByteArray::fromStdString(json)))
        return false;
    const KZJsonObject first = document.rootObject().child(L"uinfos").child(0);
    if (!first.isValid())
        return false;
    out.logoIndex = signedNumber(member(first, L"logo_index"));
    out.hdLogo = member(first, L"hd_logo_100");
    out.id = member(first, L"id").toULongLong();
    return true;
}

// ---- Closed sub-channels ----

ClosedChannels parseClosedChannels(const QString& stored) {
    ClosedChannels pairs;
    const QStringList parts = stored.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size() - 1 && i < 2 * kMaxClosedChannels; i += 2)
        pairs.append({parts[i].toUInt(), parts[i + 1].toUInt()});
    return pairs;
}

QString formatClosedChannels(const ClosedChannels& pairs) {
    QStringList numbers;
    for (const QPair<quint32, quint32>& pair : pairs)
        numbers << QString::number(pair.first) << QString::number(pair.second);
    return numbers.join(QLatin1Char('|'));
}

void trimClosedChannels(ClosedChannels& pairs) {
    if (pairs.size() > kMaxClosedChannels)
        pairs.erase(pairs.begin(), pairs.end() - kMaxClosedChannels);
}

// ---- The card's level ----

QVariantMap levelInfo(uint32_t points, qint64 level, bool isVip) {
    const qint64 l = qint64((std::sqrt(16.0 * points + 1.0) - 1.0) * 0.5 + 1.0);
    const qint64 hours = (l * (l + 1) / 2 + 1) / 2 - qint64(points);
    const uint32_t iconLevel = uint32_t(std::clamp<qint64>(level, 0, UINT32_MAX));
    return {{QStringLiteral("points"), clampToInt(points)},
            {QStringLiteral("hours"), clampToInt(hours)},
            {QStringLiteral("levelicon"), QString::number(std::max<qint64>(level, 0), 4)},
            {QStringLiteral("level"), clampToInt(level)},
            {QStringLiteral("isVIP"), isVip},
            {QStringLiteral("iconIdx"), levelIconIndex(iconLevel)}};
}

}  // namespace lumo::bulletin
