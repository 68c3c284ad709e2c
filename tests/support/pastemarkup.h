// What a paste's text may hold of the chat's paste markup, for the tests and the fuzz
// target of the message utility's paste: every markup tag belongs to a block the utility
// made. Header only, and free of the test framework, so that both build it.
#pragma once

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QString>
#include <string>

namespace pastemarkup {

// The first markup tag of `text` at or after `from`, in any letter case, unit by unit:
// its start and `length`, or -1. Any 16-bit units are read, unpaired surrogates included.
inline int nextTag(const QString& text, int from, int& length) {
    static const QLatin1String tags[] = {QLatin1String("[pastedata]"),
                                         QLatin1String("[/pastedata]")};
    for (int at = from; at < text.size(); ++at) {
        for (const QLatin1String& tag : tags) {
            int i = 0;
            while (i < tag.size() && at + i < text.size() &&
                   QChar::toCaseFolded(uint(text.at(at + i).unicode())) ==
                       uint(tag.at(i).unicode()))
                ++i;
            if (i == tag.size()) {
                length = tag.size();
                return at;
            }
        }
    }
    return -1;
}

// Why a markup tag of `text`, in any letter case, is not part of a block the utility made
// (an exact start tag, a JSON object of text members "url", "file" and "shrink_file",
// an exact end tag, each file an existing one whose real path starts with `imageCache`);
// "" when every tag is.
inline std::string strayMarkup(const QString& text, const QString& imageCache) {
    for (int from = 0;;) {
        int startLength = 0;
        int endLength = 0;
        const int start = nextTag(text, from, startLength);
        if (start < 0)
            return std::string();
        const int end = nextTag(text, start + startLength, endLength);
        if (text.mid(start, startLength) != QLatin1String("[PasteData]") || end < 0 ||
            text.mid(end, endLength) != QLatin1String("[/PasteData]"))
            return "a tag outside a block at " + std::to_string(start);
        const QString body = text.mid(start + startLength, end - start - startLength);
        const QJsonDocument json = QJsonDocument::fromJson(body.toUtf8());
        if (!json.isObject())
            return "a block that is no object: " + body.toStdString();
        const QJsonObject members = json.object();
        for (auto it = members.begin(); it != members.end(); ++it) {
            if (!it.value().isString())
                return "a member that is no text: " + it.key().toStdString();
            if (it.key() == QLatin1String("url"))
                continue;
            if (it.key() != QLatin1String("file") && it.key() != QLatin1String("shrink_file"))
                return "a member of another name: " + it.key().toStdString();
            const QFileInfo file(it.value().toString());
            if (!file.isFile() || !file.canonicalFilePath().startsWith(imageCache))
                return "a file outside the image cache: " + it.value().toString().toStdString();
        }
        from = end + endLength;
    }
}

}  // namespace pastemarkup
