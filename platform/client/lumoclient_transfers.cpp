// The demonstration's part about the page service "Utility" moving files and pictures:
// a download three pages wait for, an upload as the file server would receive it, a
// capture of an area of a fake screen into the default capture folder, and a nine-patch
// picture cut into its pieces. The client's HTTP manager is the stand-in's: the client
// answers here, as its server and cache would.
#include "lumoclient_transfers.h"

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QTemporaryDir>
#include <QVariantMap>
#include <cstdio>
#include <vector>

#include "gexfw/testing.h"
#include "win32/testing.h"

namespace {

// What a page hears from "Utility" about uploads.
class UploadListener : public QObject {
    Q_OBJECT
public slots:
    // Prints the id and address that "Utility" reports for a finished upload.
    void onUploaded(quint32 id, QString url) {
        std::printf("  imgUplaodDone(%u, \"%s\")\n", id, qPrintable(url));
    }
};

// Bytes as printable text: line breaks shown as \r and \n.
QString shown(const QByteArray& bytes) {
    // Latin-1 text with CR and LF written out as escapes, so "a\r\n" prints as a\r\n on one line.
    QString out = QString::fromLatin1(bytes);
    out.replace(QLatin1String("\r"), QLatin1String("\\r"))
        .replace(QLatin1String("\n"), QLatin1String("\\n"));
    return out;
}

// Nested maps print recursively. Keys follow QVariantMap's sorted order, and any other value goes
// through toString, so a list shows as empty.
QString mapText(const QVariantMap& map) {
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString value = it.value().userType() == QMetaType::QVariantMap
                                  ? mapText(it.value().toMap())
                                  : it.value().toString();
        parts << QStringLiteral("%1: %2").arg(it.key(), value);
    }
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

void showDownload(QObject* utility, const QTemporaryDir& folder) {
    std::printf("lumoclient: three pages download one picture; the client answers once\n");
    // The number of earlier calls marks where this walk's requests begin, so only new ones are
    // counted and answered.
    const int first = gexfw::testing::httpCalls().size();
    std::vector<QFuture<QString>> waiting(3);
    // Three calls for the same address, made without serving events in between.
    for (QFuture<QString>& future : waiting) {
        QMetaObject::invokeMethod(utility, "downloadFile", Q_RETURN_ARG(QFuture<QString>, future),
                                  Q_ARG(QString, "https://img.lumo.example/banner.png"));
    }
    const QList<gexfw::testing::HttpCall> calls = gexfw::testing::httpCalls();
    std::printf("  %d requests, tag \"%s\", cache policy %d\n", int(calls.size()) - first,
                qPrintable(calls.value(first).tag), calls.value(first).cachePolicy);
    const QString cached = folder.filePath("httpcache/banner.png");
    // The request at index `first` is answered with a file path under the temporary folder. The
    // waiters are checked right after with no event loop, so only futures finished by this answer
    // itself show a result.
    gexfw::testing::answerHttp(first, {true, cached, {}, {}});
    for (size_t i = 0; i < waiting.size(); ++i) {
        std::printf("  waiter %zu: %s\n", i + 1,
                    waiting[i].isFinished() ? qPrintable("\"" + waiting[i].result() + "\"")
                                            : "still waiting");
    }
}

void showUpload(QObject* utility, const QTemporaryDir& folder) {
    std::printf("lumoclient: a page uploads n.png to the bucket \"b\"\n");
    const QString file = folder.filePath("n.png");
    QFile out(file);
    // A failed open writes nothing, but the upload is still attempted with the path.
    if (out.open(QIODevice::WriteOnly))
        out.write("XY");
    out.close();
    UploadListener page;
    // The connection ends with `page` at return, so the signal is heard only if it comes during
    // the answer below.
    QObject::connect(utility, SIGNAL(imgUplaodDone(quint32, QString)), &page,
                     SLOT(onUploaded(quint32, QString)));
    uint id = 0;
    QMetaObject::invokeMethod(utility, "uploadFile", Q_RETURN_ARG(uint, id), Q_ARG(QString, file),
                              Q_ARG(QString, "n.png"), Q_ARG(QString, "b"));
    std::printf("  uploadFile(...) = %u\n", id);
    const QList<gexfw::testing::HttpCall> calls = gexfw::testing::httpCalls();
    // Without a recorded request there is nothing to print or answer.
    if (calls.isEmpty())
        return;
    // The most recent request is taken as the upload's.
    const gexfw::testing::HttpCall& sent = calls.last();
    std::printf("  request %s (https: %s, tag \"%s\")\n", qPrintable(sent.url),
                sent.https ? "yes" : "no", qPrintable(sent.tag));
    for (const auto& header : sent.headers)
        std::printf("  %s: %s\n", qPrintable(header.first), qPrintable(header.second));
    std::printf("  body: %s\n", qPrintable(shown(sent.body)));
    std::printf("lumoclient: the file server answers with the stored file's address\n");
    // The index is the last request's, the same one printed above. The body carries the stored
    // file's address as JSON.
    gexfw::testing::answerHttp(int(calls.size()) - 1,
                               {true, {}, R"({"url":"https://fs.lumo.example/b/n.png"})", {}});
}

void showCapture(QObject* utility) {
    std::printf(
        "lumoclient: a page captures an area across two monitors of a fake screen into the "
        "default folder\n");
    // Two monitors side by side, 800 px wide each. Each pair holds two rectangles, and the first
    // monitor's second rectangle is 40 px shorter.
    win32::testing::setMonitors({{RECT{0, 0, 800, 600}, RECT{0, 0, 800, 560}},
                                 {RECT{800, 0, 1600, 600}, RECT{800, 0, 1600, 600}}});
    std::vector<uint32_t> pixels(1600 * 600);
    // Columns 0 to 799 take one colour and columns 800 to 1599 the other, so the monitor boundary
    // shows in the capture.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 1600 < 800 ? 0x00204080u : 0x00e0c020u;
    win32::testing::setDesktop(RECT{0, 0, 1600, 600}, std::move(pixels));
    QVariantMap result;
    // The area x 700 to 900, y 100 to 150 covers 100 px on each monitor. An empty folder argument
    // asks for the default capture folder.
    QMetaObject::invokeMethod(utility, "areaCapture", Q_RETURN_ARG(QVariantMap, result),
                              Q_ARG(int, 700), Q_ARG(int, 100), Q_ARG(int, 200), Q_ARG(int, 50),
                              Q_ARG(QString, QString()));
    std::printf("  areaCapture(700, 100, 200, 50, \"\") = %s\n", qPrintable(mapText(result)));
    const QImage written(result.value("path").toString());
    if (!written.isNull()) {
        // Image x 10 is desktop x 710, on the left monitor, and image x 190 is desktop x 890, on
        // the right. The mask drops the alpha byte.
        std::printf("  the file holds %dx%d pixels, left #%06x, right #%06x\n", written.width(),
                    written.height(), written.pixel(10, 25) & 0xffffff,
                    written.pixel(190, 25) & 0xffffff);
    }
    // The same area again; this variant's result carries "ret" and an "image" string in place of a
    // path. `result` is overwritten.
    QMetaObject::invokeMethod(utility, "areaCapture2", Q_RETURN_ARG(QVariantMap, result),
                              Q_ARG(int, 700), Q_ARG(int, 100), Q_ARG(int, 200), Q_ARG(int, 50));
    std::printf("  areaCapture2(700, 100, 200, 50) = {ret: %s, image: %d characters of Base64}\n",
                result.value("ret").toBool() ? "true" : "false",
                int(result.value("image").toString().size()));
}

void showNinePatch(QObject* utility, const QTemporaryDir& folder) {
    std::printf("lumoclient: a page cuts a nine-patch frame picture into its pieces\n");
    // A 100 by 20 picture whose top row has dark pixels at x 10 and x 89. In the nine-patch
    // convention, top-row marks give the stretchable span.
    QImage image(100, 20, QImage::Format_ARGB32);
    image.fill(qRgba(240, 240, 250, 255));
    image.setPixel(10, 0, qRgba(0, 0, 0, 255));
    image.setPixel(89, 0, qRgba(0, 0, 0, 255));
    const QString file = folder.filePath("frame.png");
    image.save(file);
    QVariantMap result;
    QMetaObject::invokeMethod(utility, "lmrFormatNinePatchsImgProcess",
                              Q_RETURN_ARG(QVariantMap, result), Q_ARG(QString, file));
    const QVariantMap files = result.value("file").toMap();
    std::printf("  code %d, nine-patch %s\n", result.value("code").toInt(),
                result.value("isNinePatchsImg").toBool() ? "yes" : "no");
    for (const char* piece : {"left", "mid", "right"}) {
        // A missing piece gives an empty path, a null image and a width of 0.
        const QString path = files.value(piece).toString();
        std::printf("  %-5s %s, %d pixels wide\n", piece, qPrintable(QFileInfo(path).fileName()),
                    QImage(path).width());
    }
}

}  // namespace

void walkTransfers(QObject* lumo) {
    // A null root or a missing property leaves `utility` null. The temporary folder and everything
    // written into it are removed at return.
    QObject* utility = lumo ? lumo->property("Utility").value<QObject*>() : nullptr;
    QTemporaryDir folder;
    if (!utility || !folder.isValid())
        return;
    // Download and upload both use `folder`; the capture writes to its own default folder.
    showDownload(utility, folder);
    showUpload(utility, folder);
    showCapture(utility);
    showNinePatch(utility, folder);
}

#include "lumoclient_transfers.moc"
