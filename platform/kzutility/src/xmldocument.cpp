// The XML document, over Qt's stream reader.
#include "kzutility/xmldocument.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

QString qstringOf(const std::wstring& text) {
    return QString::fromStdWString(text);
}

}  // namespace

// Partly emulated: element texts only; attributes, namespaces and repeated elements after
// the first of a path are not asked for.
bool KZXmlDocument::loadFromFile(const std::wstring& path) {
    // Cleared first, so a failed load leaves no texts from an earlier file.
    m_valid = false;
    m_texts.clear();
    QString file = qstringOf(path);
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&in);
    // open holds the names of the enclosing elements. texts runs parallel to it and collects each
    // element's own character data.
    QStringList open;
    QList<QString> texts;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement:
                sawRoot = true;
                open << reader.name().toString();
                texts << QString();
                break;
            case QXmlStreamReader::Characters:
                if (!texts.isEmpty())
                    texts.last() += reader.text();
                break;
            case QXmlStreamReader::EndElement: {
                // The key is the element path joined with '/'. For <a><b>x</b></a>, "a/b" maps to
                // "x", and "a" maps only to a's own text, here empty.
                const std::wstring key = open.join(QLatin1Char('/')).toStdWString();
                // Only the first element of each path is kept; later repeats are ignored.
                if (!m_texts.count(key))
                    m_texts[key] = texts.last().trimmed().toStdWString();
                open.removeLast();
                texts.removeLast();
                break;
            }
            default:
                break;
        }
    }
    // Needs at least one element and no reader error; otherwise nothing stays loaded.
    m_valid = sawRoot && !reader.hasError();
    if (!m_valid)
        m_texts.clear();
    return m_valid;
}

std::wstring KZXmlDocument::query(const std::wstring& path) const {
    auto it = m_texts.find(path);
    // Needs an exact path match; anything else gives empty text.
    return it == m_texts.end() ? std::wstring() : it->second;
}
