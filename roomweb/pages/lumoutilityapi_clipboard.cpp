// The Utility object's clipboard members and the plain text of rich text.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMap>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <algorithm>

#include "lumocefcore/coreapp.h"
#include "roomweb/core/boundary.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"

namespace {

// The application's clipboard; null in a process without a GUI application.
QClipboard* appClipboard() {
    // qobject_cast gives null when the instance is only a QCoreApplication, so
    // QGuiApplication::clipboard() is asked for only in a GUI application.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
               ? QGuiApplication::clipboard()
               : nullptr;
}

bool isWebImage(const QString& name) {
    return name.startsWith(QLatin1String("http://")) || name.startsWith(QLatin1String("https://"));
}

// "file:///" and the path; a path that begins with its own '/' does not get a fourth.
QString fileUrlOf(const QString& path) {
    return QStringLiteral("file:///") + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
}

}  // namespace

QString utility_detail::htmlPlainText(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    QStringList blocks;
    // Each QTextBlock is one paragraph, and the join puts "\n" only between blocks, so
    // "<p>a</p><p>b</p>" gives "a\nb".
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks << block.text();
    return blocks.join(QLatin1Char('\n'));
}

QString utility_detail::rewriteCachedImages(
    const QString& html, const std::function<QString(const QString&)>& localFileOf) {
    QTextDocument document;
    document.setHtml(html);
    // Every web picture: a cached one to its file, the others to themselves, so that the
    // single pass below keeps them whole.
    QMap<QString, QString> replacements;
    bool cached = false;
    const QString object(QChar::ObjectReplacementCharacter);
    // Passing the previous cursor makes each search start after the last match, so every object
    // character is visited once; a null cursor ends the loop.
    for (QTextCursor cursor = document.find(object); !cursor.isNull();
         cursor = document.find(object, cursor)) {
        const QTextCharFormat format = cursor.charFormat();
        if (!format.isImageFormat())
            continue;
        const QString name = format.toImageFormat().name();
        // An address already in the map is skipped, so localFileOf is asked at most once for each
        // distinct web address.
        if (!isWebImage(name) || replacements.contains(name))
            continue;
        const QString local = localFileOf(name);
        // An empty answer, or a named file that does not exist, keeps the web address.
        const bool exists = !local.isEmpty() && QFileInfo::exists(local);
        replacements.insert(name, exists ? fileUrlOf(local) : name);
        cached = cached || exists;
    }
    // An empty result tells copyToClipBoard to leave the clipboard as it is.
    if (!cached)
        return QString();

    QStringList addresses = replacements.keys();
    std::stable_sort(addresses.begin(), addresses.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QString out;
    out.reserve(html.size());
    // This is a single left-to-right scan. Replacement text goes to out and is never scanned
    // again, so a file URL is not rewritten a second time.
    for (int i = 0; i < html.size();) {
        const QString* match = nullptr;
        // Every key starts with "http", so positions that do not hold an 'h' skip the comparisons.
        if (html.at(i) == QLatin1Char('h')) {
            for (const QString& address : addresses) {
                if (html.midRef(i, address.size()) == address) {
                    match = &address;
                    break;
                }
            }
        }
        if (match) {
            out += replacements.value(*match);
            i += match->size();
        } else {
            out += html.at(i++);
        }
    }
    return out;
}

void LumoUtilityApi::Copy(QString innerHTML) {
    // Only the plain text goes to the clipboard, and nothing happens in a process without a GUI
    // application.
    if (QClipboard* clipboard = appClipboard())
        clipboard->setText(utility_detail::htmlPlainText(innerHTML));
}

void LumoUtilityApi::copyTextToClipboard(QString text) {
    if (QClipboard* clipboard = appClipboard())
        clipboard->setText(text);
}

QString LumoUtilityApi::readFromClipBoard() {
    QClipboard* clipboard = appClipboard();
    // Without a clipboard the page gets an empty string.
    return clipboard ? clipboard->text() : QString();
}

// The clipboard's HTML comes from whatever application put it there.
bool LumoUtilityApi::copyToClipBoard(QVariantMap) {
    return lumo::guarded("LumoUtilityApi::copyToClipBoard", false, [] {
        QClipboard* clipboard = appClipboard();
        const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
        // False only when there is no clipboard or it holds no format at all. Content that is not
        // HTML counts as a success and is left untouched.
        if (!mime || mime->formats().isEmpty())
            return false;
        if (!mime->hasHtml())
            return true;
        const QString html =
            utility_detail::rewriteCachedImages(mime->html(), [](const QString& url) {
                return LumoCefCoreApp::getInstance()->urlToLocalResource(url);
            });
        if (!html.isEmpty()) {
            // setMimeData takes ownership of this object. The new data holds only the rewritten
            // HTML, so the other formats the clipboard held are replaced.
            auto* rewritten = new QMimeData;
            rewritten->setHtml(html);
            clipboard->setMimeData(rewritten);
        }
        return true;
    });
}
