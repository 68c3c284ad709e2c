// The message utility's reading of what the clipboard holds when the user pastes into the
// chat: the chat's own format with its dynamic pictures, HTML with pictures of every
// source, and data: pictures.
// Input: a first byte choosing the form (0 the chat's format, its text after the "0";
// 1 HTML; 2 HTML holding one picture whose data: address carries the rest), then the
// content.
// Promises: the chat's format leaves the errors as they were, gives a text without dynamic
// pictures back unchanged and never adds an end tag; the only error is code 2; whatever
// the paste wrote into the temporary folder is gone once it returns.
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>

#include "fuzz/support/fuzzing.h"
#include "kzutility/testing.h"
#include "roomweb/messaging/lumochannelmessageutility.h"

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
    const int form = input.byte() % 3;
    const std::string rest = input.rest();
    const QByteArray bytes(rest.data(), int(rest.size()));

    QMimeData mime;
    if (form == 0) {
        mime.setData(LumoChannelMessageUtility::kLumoMsgFormat, "0" + bytes);
    } else if (form == 1) {
        mime.setHtml(QString::fromUtf8(bytes));
    } else {
        mime.setHtml("a<img src=\"data:image/png;base64," + QString::fromLatin1(bytes) + "\">b");
    }

    LumoChannelMessageUtility utility(nullptr);
    QString text;
    QList<int> errors{42};
    utility.pasteFromMimeData(&mime, text, errors);

    if (form == 0) {
        const QString chat = QString::fromUtf8(bytes);
        FUZZ_CHECK(errors == QList<int>{42}, "the chat's format changed the errors");
        FUZZ_CHECK(text.count(kEndTag) <= chat.count(kEndTag),
                   "end tags added to " << fuzz::printable(rest));
        if (!chat.contains(kStartTag))
            FUZZ_CHECK(text == chat,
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
