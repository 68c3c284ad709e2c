// The readers of HTML that another application put on the clipboard (or a page gave):
// its plain text, and the rewriting of cached web pictures to their local files.
// Input: the HTML text (UTF-8). A picture address of odd length counts as cached.
// Promises: only web addresses (exact "http://" or "https://") are looked up; the
// rewritten HTML is empty exactly when no picture is cached; replacing each local file's
// address back by its picture's address gives the input again (so nothing but whole
// picture addresses changed).
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureWidgetsApplication();
    static QTemporaryDir* folder = new QTemporaryDir;
    const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    const QString plain = utility_detail::htmlPlainText(html);
    (void)plain;

    // One local file per cached address, named by its order; each file exists.
    QMap<QString, QString> files;
    bool anyCached = false;
    const QString out = utility_detail::rewriteCachedImages(html, [&](const QString& url) {
        FUZZ_CHECK(url.startsWith("http://") || url.startsWith("https://"),
                   "asked for " << fuzz::printable(url.toStdString()));
        if (url.size() % 2 == 0)
            return QString();
        anyCached = true;
        if (!files.contains(url)) {
            const QString path =
                QStringLiteral("%1/fz%2.png").arg(folder->path()).arg(files.size());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            files.insert(url, path);
        }
        return files.value(url);
    });
    FUZZ_CHECK(out.isEmpty() == !anyCached, "rewritten " << fuzz::printable(html.toStdString()));
    if (out.isEmpty() || html.contains(folder->path().mid(1)))
        return 0;
    // The local addresses end in a name of their own ("fzN.png"), so the way back is
    // unique; the longer numbers first.
    QString back = out;
    for (auto it = files.end(); it != files.begin();) {
        --it;
        back.replace("file:///" + it.value().mid(1), it.key());
    }
    FUZZ_CHECK(back == html,
               "not only picture addresses changed in " << fuzz::printable(html.toStdString()));
    return 0;
}
