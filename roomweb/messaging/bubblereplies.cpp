/*
 * Reads bubble data from three sources: the web service's JSON replies, a chat payload's JSON and
 * the back end's binary push frames. Both reply readers pass through goodData, which accepts a
 * reply only if it has a "data" object and a code of 0 or no code. pushedBubbleId first cuts the
 * protobuf bytes out of the frame with pushedBubblePayload, then parses them.
 */
#include "roomweb/messaging/bubblereplies.h"

#include "kzutility/json.h"
#include "roomweb/core/brixpack.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/messaging/protocol/BubblePc.pb.h"

namespace bubble {

namespace {

constexpr uint32_t kFirstCode = 300;
constexpr uint32_t kSecondCode = 123;

QString textOf(const KZJsonObject& object, const wchar_t* name) {
    return QString::fromStdWString(object.get(name));
}

bool isObject(const KZJsonObject& parent, const wchar_t* name) {
    return parent.kind(name) == KZJsonObject::Object;
}

// The data of a good reply ({"code": 0, or no code, "data": {...}}); invalid otherwise.
KZJsonObject goodData(const KZJsonObject& root) {
    if (!isObject(root, L"data"))
        return {};
    // The optional is compared with 0, so a code that is not a decimal number (say "abc", giving
    // none) refuses the reply just as a code of 1 does; only a code reading 0 passes.
    if (root.has(L"code") && unsignedOf(textOf(root, L"code")) != 0u)
        return {};
    return root.child(L"data");
}

}  // namespace

std::optional<quint32> unsignedOf(const QString& text) {
    quint32 value = 0;
    if (!lumo::parseDecimal(text, value))
        return std::nullopt;
    return value;
}

std::optional<quint32> parseCurrentBubble(const QByteArray& body) {
    KZJsonDocument document;
    if (!document.loadFromData(body))
        return std::nullopt;
    const KZJsonObject data = goodData(document.rootObject());
    if (!data.isValid())
        return std::nullopt;
    // A "hasUsed" that is present but not true means no bubble is in use and gives 0; a missing
    // "hasUsed" goes on to read "bubbleDto".
    if (data.has(L"hasUsed") && data.kind(L"hasUsed") != KZJsonObject::True)
        return 0u;
    if (!isObject(data, L"bubbleDto"))
        return 0u;
    return unsignedOf(textOf(data.child(L"bubbleDto"), L"id")).value_or(0);
}

QVariantMap bubbleDescription(const KZJsonObject& element) {
    QVariantMap description;
    for (int i = 0; i < element.childCount(); ++i) {
        const QString name = QString::fromStdWString(element.memberName(i));
        const QString text = QString::fromStdWString(element.valueText(i));
        switch (element.kind(i)) {
            case KZJsonObject::Integer:
                // QString::toUInt turns text it cannot read, such as a negative number, into 0.
                description.insert(name, text.toUInt());
                break;
            case KZJsonObject::True:
                description.insert(name, true);
                break;
            case KZJsonObject::False:
                description.insert(name, false);
                break;
            default:
                description.insert(name, text);
                break;
        }
    }
    return description;
}

std::optional<QMap<quint32, QVariantMap>> parseBubbleList(const KZJsonObject& root) {
    const KZJsonObject data = goodData(root);
    if (!data.isValid() || data.kind(L"bubbleDtos") != KZJsonObject::Array)
        return std::nullopt;
    const KZJsonObject elements = data.child(L"bubbleDtos");
    QMap<quint32, QVariantMap> list;
    for (int i = 0; i < elements.childCount(); ++i) {
        const QVariantMap description = bubbleDescription(elements.child(i));
        const quint32 id =
            unsignedOf(description.value(QStringLiteral("id")).toString()).value_or(0);
        // Elements whose id is 0 or not decimal are dropped; QMap::insert replaces an earlier
        // entry with the same id, so ids 5, 7, 5 keep the second 5.
        if (id != 0)
            list.insert(id, description);
    }
    return list;
}

quint32 bubbleIdFromPayload(const QString& payload) {
    KZJsonDocument document;
    if (!document.loadFromData(payload.toUtf8()))
        return 0;
    const KZJsonObject decorations = document.rootObject().child(L"decorationList");
    for (int i = 0; i < decorations.childCount(); ++i) {
        const KZJsonObject element = decorations.child(i);
        // Only the first element whose type reads as 2 is used: if its externalId is missing the
        // result is 0, even when a later element of type 2 has one.
        if (unsignedOf(textOf(element, L"type")) == 2u)
            return unsignedOf(textOf(element, L"externalId")).value_or(0);
    }
    return 0;
}

// Every field is read as the frame lays it out, so a frame cut anywhere is refused
// whole; the reader's error ends the reading.
std::optional<std::string> pushedBubblePayload(const std::string& data) {
    using com::lumo::ent::mobile::bubble::domain::pb::UseBubbleUnicast;
    try {
        brix::Unpack outer(data.data(), data.size());
        const uint32_t first = outer.pop_uint32();
        const uint32_t second = outer.pop_uint32();
        std::string inner;
        // The inner string and the trailing length-prefixed block are both optional; the block is
        // read and dropped so that a frame cut inside it still fails.
        if (!outer.empty())
            outer >> inner;
        if (!outer.empty())
            outer.pop_fetch_ptr(outer.pop_uint32());
        if (first != kFirstCode || second != kSecondCode)
            return std::nullopt;

        brix::Unpack in(inner.data(), inner.size());
        in.pop_uint32();
        const uint32_t maxType = in.pop_uint32();
        const uint32_t minType = in.pop_uint32();
        std::string payload;
        in >> payload;
        // These two counted lists, of number and text pairs and of text pairs, are read and
        // dropped only so that each must be present in full.
        for (uint32_t n = in.pop_uint32(); n != 0; --n) {
            in.pop_uint32();
            in.pop_varstr();
        }
        for (uint32_t n = in.pop_uint32(); n != 0; --n) {
            in.pop_varstr();
            in.pop_varstr();
        }
        if (maxType != UseBubbleUnicast::max || minType != UseBubbleUnicast::min || payload.empty())
            return std::nullopt;
        return payload;
    } catch (const brix::UnpackError&) {
        return std::nullopt;
    }
}

std::optional<quint32> pushedBubbleId(const std::string& data) {
    const std::optional<std::string> payload = pushedBubblePayload(data);
    if (!payload)
        return std::nullopt;
    com::lumo::ent::mobile::bubble::domain::pb::UseBubbleUnicast message;
    if (!message.ParseFromString(*payload))
        return std::nullopt;
    // A message whose hasused is false gives 0 rather than none, so 0 means no bubble in use while
    // none means no bubble push.
    return message.hasused() ? quint32(message.bubble().id()) : 0u;
}

}  // namespace bubble
