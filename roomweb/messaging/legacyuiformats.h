// The values that the legacy UI object reads from pages and hands to the client's own
// frames and cards: numbers of page maps, the emotion frame's JSON text, the mini card's
// rectangle and role names, and the maps of an emoticon and of a picture. Pure functions,
// any thread.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>

#include "client/nativeui.h"

namespace lumo::legacyui {

// A number of a page map: a JavaScript number or an integer (a boolean as 0 or 1),
// truncated toward zero and kept within int; anything else, NaN included, gives 0.
int pageInt(const QVariant& value);
// The same within unsigned int; anything else, a negative number or one beyond
// 4294967295 gives `fallback`.
uint32_t pageUInt(const QVariant& value, uint32_t fallback);
// a + b, kept within int.
int addSaturated(int a, qint64 b);
// The point moved by (dx, dy), each coordinate kept within int.
QPoint movedSaturated(const QPoint& point, qint64 dx, qint64 dy);

// The emotion frame's JSON text for the page's flags (each read with pageUInt, 1 when
// missing or invalid), the frame's top-left corner and the page's current page (written
// as the content of a JSON string). Without a template the text also carries
// "ChannelBubble" and "FullType".
QString emotionFrameJson(const QVariantMap& infos, bool hasTemplate, const QPoint& topLeft,
                         const QString& currentPage);

// The mini card's rectangle: the channel frame's top-left corner moved by rc's "x" and
// "y", rc's "w" by "h" large (edges inclusive, every sum kept within int).
QRect miniCardRect(const QPoint& frameTopLeft, const QVariantMap& rc);
// The card's text for a role number; empty for a role without a name.
QString roleName(uint32_t role);

// The page's map of an emoticon.
QVariantMap smileMap(const ILumoSmileFaceManager::LumoSmileData& data);
// The channel window's map of a picture to show.
QVariantMap pictureMap(const QString& imageKey, const QString& fileName);

}  // namespace lumo::legacyui
