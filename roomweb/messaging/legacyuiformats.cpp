/*
 * Turns page values into numbers kept within int or unsigned int, and builds the texts and maps
 * that the client's frames and cards read. numberOf decides whether a value counts as a number for
 * pageInt and pageUInt. addSaturated keeps movedSaturated and miniCardRect within int.
 * emotionFrameJson reads the page's flags with pageUInt, quotes the current page with
 * jsonStringContent and fills one of two fixed templates with filled. No state is shared.
 */
#include "roomweb/messaging/legacyuiformats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <climits>
#include <cmath>

namespace lumo::legacyui {

namespace {

// The page value as a double when it is a number; false for any other type.
bool numberOf(const QVariant& value, double& out) {
    // Only numeric types, and Bool as 0 or 1, pass; a numeric string is refused. Infinity passes
    // here and is then clamped by pageInt or sent to the fallback by pageUInt.
    switch (QMetaType::Type(value.userType())) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            out = value.toDouble();
            return !std::isnan(out);
        default:
            return false;
    }
}

// Puts args[n - 1] in place of each "%n" in one pass, so that an argument's own text is
// never read for placeholders.
QString filled(const QString& text, const QStringList& args) {
    QString out;
    out.reserve(text.size() + 64);
    for (int i = 0; i < text.size(); ++i) {
        // A two-digit placeholder is taken only when that number is one of the arguments. With 11
        // arguments "%10" is args[9]; with 9 arguments it reads as "%1" followed by a plain "0".
        if (text[i] == QLatin1Char('%') && i + 1 < text.size() && text[i + 1].isDigit()) {
            int n = text[i + 1].digitValue();
            int end = i + 2;
            if (end < text.size() && text[end].isDigit() &&
                n * 10 + text[end].digitValue() <= args.size()) {
                n = n * 10 + text[end].digitValue();
                ++end;
            }
            // "%0" or a number beyond the arguments is copied as it stands, one character at a
            // time.
            if (n >= 1 && n <= args.size()) {
                out += args[n - 1];
                // The loop's own ++i then lands just past the placeholder.
                i = end - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The text as the content of a JSON string, without its quotes.
QString jsonStringContent(const QString& text) {
    // A one-string array in compact form is ["..."], with any quote or backslash escaped, so the
    // text cannot close the template's string early. For example, a"b becomes ["a\"b"] and then
    // a\"b.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // ["..."]: the brackets and the quotes go.
    return QString::fromUtf8(json.mid(2, json.size() - 4));
}

// The placeholders follow the order emotionFrameJson builds its arguments in: the flags, then x, y
// and the current page, which the template already puts in quotes.
const char kWithTemplate[] =
    "{\"FontSetting\":%1,\"VipRightPart\":%2,\"VipFacePage\":%3,\"GameSmiliesPage\":%4,"
    "\"VipMallPage\":%5,\"VipMallFaces\":%6, \"xPos\":%7, \"yPos\":%8, \"currentPage\":\"%9\"}";
const char kWithoutTemplate[] =
    "{\"ChannelBubble\":%1,\"FontSetting\":%2,\"VipRightPart\":%3,\"VipFacePage\":%4,"
    "\"GameSmiliesPage\":%5,\"VipMallPage\":%6,\"VipMallFaces\":%7,\"FullType\":%8,"
    "\"xPos\":%9, \"yPos\":%10, \"currentPage\":\"%11\"}";

}  // namespace

int pageInt(const QVariant& value) {
    double d = 0;
    if (!numberOf(value, d))
        return 0;
    // For example 3.9 gives 3, -3.9 gives -3 and 1e10 gives INT_MAX.
    if (d <= double(INT_MIN))
        return INT_MIN;
    if (d >= double(INT_MAX))
        return INT_MAX;
    return int(d);
}

uint32_t pageUInt(const QVariant& value, uint32_t fallback) {
    double d = 0;
    // For example -0.5 gives the fallback, 0.9 gives 0 and 4294967296 gives the fallback.
    if (!numberOf(value, d) || d < 0 || d >= 4294967296.0)
        return fallback;
    return uint32_t(d);
}

int addSaturated(int a, qint64 b) {
    // The sum is formed in 64 bits, so a sum beyond int is clamped instead of wrapping.
    const qint64 sum = qint64(a) + b;
    return sum < INT_MIN ? INT_MIN : sum > INT_MAX ? INT_MAX : int(sum);
}

QPoint movedSaturated(const QPoint& point, qint64 dx, qint64 dy) {
    return QPoint(addSaturated(point.x(), dx), addSaturated(point.y(), dy));
}

QString emotionFrameJson(const QVariantMap& infos, bool hasTemplate, const QPoint& topLeft,
                         const QString& currentPage) {
    // The key order is the placeholder order; without a template ChannelBubble becomes %1 and
    // FullType %8, which moves x, y and the page to %9, %10 and %11.
    QStringList keys = {QStringLiteral("FontSetting"), QStringLiteral("VipRightPart"),
                        QStringLiteral("VipFacePage"), QStringLiteral("GameSmiliesPage"),
                        QStringLiteral("VipMallPage"), QStringLiteral("VipMallFaces")};
    if (!hasTemplate) {
        keys.prepend(QStringLiteral("ChannelBubble"));
        keys.append(QStringLiteral("FullType"));
    }
    QStringList args;
    for (const QString& key : keys)
        args << QString::number(pageUInt(infos.value(key), 1));
    args << QString::number(topLeft.x()) << QString::number(topLeft.y())
         << jsonStringContent(currentPage);
    return filled(QLatin1String(hasTemplate ? kWithTemplate : kWithoutTemplate), args);
}

QRect miniCardRect(const QPoint& frameTopLeft, const QVariantMap& rc) {
    // For example a frame at (100, 50) with x 10, y 20, w 30, h 40 gives corners (110, 70) and
    // (139, 109), a rectangle 30 wide and 40 high; a width of 0 gives x2 = x1 - 1.
    const int x1 = addSaturated(frameTopLeft.x(), pageInt(rc.value(QStringLiteral("x"))));
    const int y1 = addSaturated(frameTopLeft.y(), pageInt(rc.value(QStringLiteral("y"))));
    const int x2 = addSaturated(x1, qint64(pageInt(rc.value(QStringLiteral("w")))) - 1);
    const int y2 = addSaturated(y1, qint64(pageInt(rc.value(QStringLiteral("h")))) - 1);
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

QString roleName(uint32_t role) {
    static const struct {
        uint32_t role;
        const char* name;
    } kNames[] = {
        {20, "visitor"}, {25, "normal"},    {50, "deleted"},   {66, "tmpvip"},   {88, "vip"},
        {100, "member"}, {150, "cmanager"}, {175, "pmanager"}, {200, "manager"}, {230, "viceOwner"},
        {255, "owner"},  {300, "kefu"},     {400, "police"},   {1000, "sa"},
    };
    // A linear scan of the 14 entries; a role that is not listed gives a null QString.
    for (const auto& entry : kNames) {
        if (entry.role == role)
            return QLatin1String(entry.name);
    }
    return QString();
}

QVariantMap smileMap(const ILumoSmileFaceManager::LumoSmileData& data) {
    return {{QStringLiteral("type"), data.type},
            {QStringLiteral("smileKey"), data.smileKey},
            {QStringLiteral("smileFile"), data.smileFile},
            {QStringLiteral("description"), data.description},
            {QStringLiteral("downloadUrl"), data.downloadUrl},
            {QStringLiteral("previewFile"), data.previewFile}};
}

QVariantMap pictureMap(const QString& imageKey, const QString& fileName) {
    // Only the key and the file vary; imageType is always 1, and sendUserId and msgId are always
    // 0.
    return {{QStringLiteral("imageType"), 1},
            {QStringLiteral("imageKey"), imageKey},
            {QStringLiteral("fileName"), fileName},
            {QStringLiteral("sendUserId"), 0},
            {QStringLiteral("msgId"), 0}};
}

}  // namespace lumo::legacyui
