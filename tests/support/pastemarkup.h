// What a paste's text may hold of the chat's paste markup, for the tests and the fuzz
// target of the message utility's paste: every markup tag belongs to a block the utility
// made. Header only, and free of the test framework, so that both build it.
#pragma once

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <QRegularExpression>
#include <QString>
#include <string>

namespace pastemarkup {

// Why a markup tag of `text`, in any letter case, is not part of a block the utility made
// (an exact start tag, a JSON object of text members "url", "file" and "shrink_file",
// an exact end tag, each file an existing one whose real path starts with `imageCache`);
// "" when every tag is.
inline std::string strayMarkup(const QString& text, const QString& imageCache) {
    static const QRegularExpression tag(QStringLiteral(R"(\[/?pastedata\])"),
                                        QRegularExpression::CaseInsensitiveOption);
    for (int from = 0;;) {
        const QRegularExpressionMatch start = tag.match(text, from);
        if (!start.hasMatch())
            return std::string();
        const QRegularExpressionMatch end = tag.match(text, start.capturedEnd());
        if (start.captured() != QLatin1String("[PasteData]") || !end.hasMatch() ||
            end.captured() != QLatin1String("[/PasteData]"))
            return "a tag outside a block at " + std::to_string(start.capturedStart());
        const QString body =
            text.mid(start.capturedEnd(), end.capturedStart() - start.capturedEnd());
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
        from = end.capturedEnd();
    }
}

}  // namespace pastemarkup
