// What the chat bubbles read from outside: the web service's two replies, the bubble
// named by a chat message's payload text, and the back end's pushed change of bubble.
// Plain functions over bytes and texts; nothing here throws or keeps state.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>
#include <string>

class KZJsonObject;

namespace bubble {

// A decimal unsigned 32-bit number spelled by the text; none for anything else.
std::optional<quint32> unsignedOf(const QString& text);

// The current bubble named by a reply to "/queryCurrentUsedBubble" (0: none); none when
// the reply is no good answer ({"code": 0, "data": {...}}).
std::optional<quint32> parseCurrentBubble(const QByteArray& body);

// The bubbles of a loaded reply to "/queryUserBubbleList", by id, a later element with an
// id replacing an earlier one and elements without an id left out; none when the reply is
// no good list ({"code": 0, "data": {"bubbleDtos": [...]}}).
std::optional<QMap<quint32, QVariantMap>> parseBubbleList(const KZJsonObject& root);
// One element of the list as a map: integers as unsigned numbers, true and false as
// booleans, everything else as the reader's text.
QVariantMap bubbleDescription(const KZJsonObject& element);

// The "externalId" of the first element of type 2 in the payload's "decorationList"; 0
// when there is none.
quint32 bubbleIdFromPayload(const QString& payload);

// The serialised UseBubbleUnicast of a pushed frame (codes 300 and 123, inner types 9001
// and 1001, a payload); none for any other or cut frame.
std::optional<std::string> pushedBubblePayload(const std::string& data);
// The bubble a pushed frame sets (0 when the user uses none); none when the frame is no
// bubble push or its payload does not parse.
std::optional<quint32> pushedBubbleId(const std::string& data);

}  // namespace bubble
