// The message utility's reading of what the clipboard holds when the user pastes into the
// chat: the chat's own format with its dynamic pictures, HTML with pictures of every
// source, data: pictures and plain text.
// Input: a first byte choosing the form (0 the chat's format, its text after the "0";
// 1 HTML; 2 HTML holding one picture whose data: address carries the rest; 3 plain text),
// then the content.
// Promises: every markup tag of the text, in any letter case, belongs to a block the
// utility made (an exact start tag, a JSON object of "url", "file" and "shrink_file", an
// exact end tag), whose files lie in the client's image cache; the chat's format leaves
// the errors as they were, gives a text without dynamic pictures back unchanged but for
// word joiners and never adds an end tag; the only error is code 2; whatever the paste
// wrote into the temporary folder is gone once it returns.
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>

#include "fuzz/support/fuzzing.h"
#include "kzutility/testing.h"
#include "roomweb/messaging/lumochannelmessageutility.h"
#include "tests/support/pastemarkup.h"

namespace {

const QString kStartTag = QStringLiteral("[dyimg]");
const QString kEndTag = QStringLiteral("[/dyimg]");

// The folders of the run: the system's temporary folder and the client's cache.
QTemporaryDir& folders() {
    static QTemporaryDir* dir = [] {
        auto* made = new QTemporaryDir;
        qputenv("TMPDIR", QFile::encodeName(made->filePath("tmp")));
        QDir().mkpath(made->filePath("tmp"));
        kzutility::testing::setCachePath(made->filePath("cache").toStdWString());
        return made;
    }();
    return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureWidgetsApplication();
    QTemporaryDir& dir = folders();
    fuzz::Input input(data, size);
    const int form = input.byte() % 4;
    const std::string rest = input.rest();
    const QByteArray bytes(rest.data(), int(rest.size()));

    QMimeData mime;
    if (form == 0) {
        mime.setData(LumoChannelMessageUtility::kLumoMsgFormat, "0" + bytes);
    } else if (form == 1) {
        mime.setHtml(QString::fromUtf8(bytes));
    } else if (form == 2) {
        mime.setHtml("a<img src=\"data:image/png;base64," + QString::fromLatin1(bytes) + "\">b");
    } else {
        mime.setText(QString::fromUtf8(bytes));
    }

    LumoChannelMessageUtility utility(nullptr);
    QString text;
    QList<int> errors{42};
    utility.pasteFromMimeData(&mime, text, errors);

    const QString imageCache = QDir(dir.filePath("cache/image")).canonicalPath() + '/';
    const std::string stray = pastemarkup::strayMarkup(text, imageCache);
    FUZZ_CHECK(stray.empty(), stray << " in " << fuzz::printable(text.toStdString()) << " from "
                                    << fuzz::printable(rest));
    if (form == 0) {
        const QString chat = QString::fromUtf8(bytes);
        FUZZ_CHECK(errors == QList<int>{42}, "the chat's format changed the errors");
        FUZZ_CHECK(text.count(kEndTag) <= chat.count(kEndTag),
                   "end tags added to " << fuzz::printable(rest));
        const QChar joiner(0x2060);
        if (!chat.contains(kStartTag))
            FUZZ_CHECK(QString(text).remove(joiner) == QString(chat).remove(joiner),
                       "changed without a dynamic picture: " << fuzz::printable(rest));
    } else {
        for (int code : errors)
            FUZZ_CHECK(code == LumoChannelMessageUtility::kErrorFileTooLarge, "error " << code);
    }
    const QDir temporary(dir.filePath("tmp/Lumo"));
    FUZZ_CHECK(temporary.entryList(QDir::Files).isEmpty(),
               "temporary files left by " << fuzz::printable(rest));
    // The cache only grows; keep it small between runs.
    QDir(dir.filePath("cache")).removeRecursively();
    return 0;
}
