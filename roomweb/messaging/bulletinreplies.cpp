#include "roomweb/messaging/bulletinreplies.h"

#include <QStringList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <type_traits>
#include <vector>

#include "kzutility/json.h"
#include "roomweb/channel/base/userdisplay.h"

namespace lumo::bulletin {

namespace {

// The JSON reader's wide text as a QString. Where wchar_t holds UTF-32,
// QString::fromStdWString goes through a general converter that costs more than reading
// the member did: a text of BMP units alone, the usual, is copied unit by unit instead.
QString fromWide(const std::wstring& text) {
    if (text.empty())
        return QString::fromStdWString(text);
    QString out(int(text.size()), Qt::Uninitialized);
    QChar* units = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::make_unsigned_t<wchar_t>>(text[i]);
        if (unit > 0xFFFF || (unit >= 0xD800 && unit < 0xE000))
            return QString::fromStdWString(text);
        units[i] = QChar(ushort(unit));
    }
    return out;
}

QString member(const KZJsonObject& object, const std::wstring& key) {
    return fromWide(object.get(key));
}

// The unsigned decimal digits after any spaces at the start of `n` code units (UTF-16
// or UTF-32: the spaces are all in the BMP, a surrogate is none).
template <typename Unit>
quint32 leadingUnsignedOf(const Unit* text, size_t n) {
    size_t i = 0;
    while (i < n && QChar::isSpace(uint(text[i])))
        ++i;
    quint64 value = 0;
    for (; i < n && text[i] >= Unit('0') && text[i] <= Unit('9'); ++i) {
        value = value * 10 + quint64(text[i] - Unit('0'));
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return quint32(value);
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

int signedNumber(const std::wstring& text) {
    // The usual text, an optional minus and at most nine digits, cannot overflow and is
    // read here; anything else (spaces, a plus, more digits) as the QString form reads it.
    const size_t digits = text.size() - (!text.empty() && text[0] == L'-');
    if (digits == 0 || digits > 9)
        return signedNumber(QString::fromStdWString(text));
    int value = 0;
    for (size_t i = text.size() - digits; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return signedNumber(QString::fromStdWString(text));
        value = value * 10 + int(text[i] - L'0');
    }
    return text[0] == L'-' ? -value : value;
}

quint32 leadingUnsigned(const QString& text) {
    return leadingUnsignedOf(text.utf16(), size_t(text.size()));
}

quint32 leadingUnsigned(const std::wstring& text) {
    return leadingUnsignedOf(text.data(), text.size());
}

// ---- Advertisements ----

int readAdvertisements(const QByteArray& body, QVector<AdItem>& items) {
    if (body.isEmpty())
        return -3;
    KZJsonDocument document;
    if (!document.loadFromData(body))
        return -4;
    const KZJsonObject root = document.rootObject();
    if (!root.isValid())
        return -5;
    if (const int code = signedNumber(root.get(L"code")))
        return code;
    // One walk reads every element whole; the sort then moves the items, whose texts are
    // shared, not copied.
    struct Ranked {
        int priority;
        AdItem item;
    };
    const KZJsonObject data = root.child(L"data");
    const int count = data.childCount();
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(std::max(count, 0)));
    // Made once: a key of more than three units costs an allocation each time it is made.
    static const std::wstring kPriority = L"priority", kImg = L"img", kLink = L"link",
                              kText = L"text";
    for (int i = 0; i < count; ++i) {
        const KZJsonObject element = data.child(i);
        ranked.push_back({signedNumber(element.get(kPriority)),
                          {member(element, kImg), member(element, kLink), member(element, kText)}});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.priority < b.priority; });
    items.clear();
    items.reserve(count);
    for (Ranked& entry : ranked)
        items.append(std::move(entry.item));
    return 0;
}

QVariantList advertisementsForPage(const QVector<AdItem>& items) {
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
    if (root.get(L"code") == L"1") {
        reply.outcome = LiveReply::Stopped;
        return reply;
    }
    reply.outcome = LiveReply::Refresh;
    const qint64 interval = leadingUnsigned(root.get(L"interval"));
    reply.periodMs = std::clamp(interval * 1000, kMinLivePeriodMs, kMaxLivePeriodMs);
    const KZJsonObject data = root.child(L"data");
    reply.hasData = data.isValid();
    const int count = data.childCount();
    reply.items.reserve(count);
    static const std::wstring kSid = L"sid", kSsid = L"ssid", kUsers = L"users", kThumb = L"thumb",
                              kFrontTag = L"frontTag";
    for (int i = 0; i < count; ++i) {
        const KZJsonObject element = data.child(i);
        if (!element.isValid())
            continue;
        reply.items.append({leadingUnsigned(element.get(kSid)), leadingUnsigned(element.get(kSsid)),
                            leadingUnsigned(element.get(kUsers)), member(element, kThumb),
                            member(element, kFrontTag)});
    }
    return reply;
}

QVariantList liveShowsForPage(const QVector<LiveItem>& items) {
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
