/*
 * Converts page-side Qt values into the variants sent to the other process's remote window
 * service, and reads its replies and error data back into Qt values. Options pass through the
 * fixed key table in wireOptions, and numbers are narrowed to 32-bit ints.
 */
#include "roomweb/pages/lumoremotewindowcalls.h"

#include "roomweb/core/clienttext.h"

namespace remotewindow {

using weftrpc::Variant;

Variant wireText(const QString& text) {
    return Variant(text.toStdString());
}

Variant wireWindowIds(const QVariantList& windowIds) {
    Variant::List ids;
    for (const QVariant& id : windowIds)
        ids.push_back(Variant(static_cast<int32_t>(id.toInt())));
    return ids;
}

namespace {

// Keeps every number of each rect list of at least four entries as given, with no conversion of
// width and height to edges; shorter lists are dropped.
Variant wireCaptionRects(const QVariant& value) {
    Variant::List rects;
    for (const QVariant& element : value.toList()) {
        const QVariantList rect = element.toList();
        if (rect.size() < 4)
            continue;
        Variant::List numbers;
        for (const QVariant& n : rect)
            numbers.push_back(Variant(static_cast<int32_t>(n.toInt())));
        rects.push_back(numbers);
    }
    return rects;
}

}  // namespace

Variant wireOptions(const QVariantMap& options) {
    auto number = [&options](const char* key, int fallback) {
        return Variant(static_cast<int32_t>(options.value(QLatin1String(key), fallback).toInt()));
    };
    auto flag = [&options](const char* key, bool fallback) {
        return Variant(options.value(QLatin1String(key), fallback).toBool());
    };
    auto has = [&options](const char* key) { return options.contains(QLatin1String(key)); };

    Variant::Map wire;
    wire["url"] = wireText(options.value(QStringLiteral("url")).toString());
    wire["width"] = number("width", 800);
    wire["height"] = number("height", 600);
    // The fallback 0 is never used here, because these keys are read only when present.
    if (has("x"))
        wire["x"] = number("x", 0);
    if (has("y"))
        wire["y"] = number("y", 0);
    wire["center"] = flag("center", true);
    wire["visible"] = flag("visible", true);
    wire["windowId"] = number("windowId", 0);
    wire["transparent"] = flag("transparent", false);
    wire["topMost"] = flag("topMost", false);
    wire["frameless"] = flag("frameless", false);
    wire["showInTaskbar"] = flag("showInTaskbar", false);
    wire["parentHandle"] = number("parentHandle", 0);
    wire["resizable"] = flag("resizable", true);
    if (has("border"))
        wire["border"] = number("border", 0);
    if (has("captionRects"))
        wire["captionRects"] = wireCaptionRects(options.value(QStringLiteral("captionRects")));
    // sharemem goes through the client text conversion, while url goes through wireText.
    if (has("sharemem"))
        wire["sharemem"] =
            Variant(lumo::toClientText(options.value(QStringLiteral("sharemem")).toString()));
    return wire;
}

QVariantMap readOpenAnswer(weftrpc::Stream& reply) {
    Variant answer;
    reply.read(&answer);
    QVariantMap map;
    for (const auto& [key, value] : answer.toMap())
        map.insert(QString::fromStdString(key), value.toInt());
    return map;
}

bool readPageError(weftrpc::Stream& data, PageError* error) {
    Variant value;
    data.read(&value);
    const Variant::List& list = value.toList();
    // On false, error is left as it was.
    if (list.size() < 3)
        return false;
    error->windowId = static_cast<int>(list[0].toUInt32());
    error->failedUrl = QString::fromStdString(list[1].toString());
    // Example: the list [3, "u", 404] fills windowId 3, failedUrl "u" and statusCode 404.
    error->statusCode = static_cast<int>(list[2].toUInt32());
    return true;
}

}  // namespace remotewindow
