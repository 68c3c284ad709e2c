// The message utility's reading of what the clipboard holds when the user pastes into the
// chat: the chat's own format with its dynamic pictures, HTML with pictures of every
// source, data: pictures and plain text.
// Input: a first byte choosing the form (its value modulo 4: 0 the chat's format, its text
// after the "0"; 1 HTML; 2 HTML holding one picture whose data: address carries the rest;
// 3 plain text) and how the content is read (bit 2 clear: UTF-8, or Latin-1 for the data:
// address; set: any 16-bit units, unpaired surrogates included, each byte the unit of its
// value but 0xFF, which takes the next two bytes as one unit, little-endian; and the chat's
// format, whose bytes are UTF-8 on the clipboard, goes straight to its dynamic pictures'
// replacement), then the content.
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

// Any 16-bit units, read so that words and odd units are both near at hand: each byte is the
// unit of its value, but for 0xFF, which takes the next two bytes as one unit.
QString unitsText(const QByteArray& bytes) {
    QString text;
    for (int i = 0; i < bytes.size(); ++i) {
        const auto at = [&bytes](int k) { return char16_t(uint8_t(bytes[k])); };
        if (at(i) == 0xFF && i + 2 < bytes.size()) {
            text.append(QChar(char16_t(at(i + 1) | at(i + 2) << 8)));
            i += 2;
        } else {
            text.append(QChar(at(i)));
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureWidgetsApplication();
    QTemporaryDir& dir = folders();
    fuzz::Input input(data, size);
    const uint8_t first = input.byte();
    const int form = first % 4;
    const bool units = first & 4;
    const std::string rest = input.rest();
    const QByteArray bytes(rest.data(), int(rest.size()));
    const QString content = units       ? unitsText(bytes)
                            : form == 2 ? QString::fromLatin1(bytes)
                                        : QString::fromUtf8(bytes);

    QMimeData mime;
    if (form == 0) {
        mime.setData(LumoChannelMessageUtility::kLumoMsgFormat, "0" + bytes);
    } else if (form == 1) {
        mime.setHtml(content);
    } else if (form == 2) {
        mime.setHtml("a<img src=\"data:image/png;base64," + content + "\">b");
    } else {
        mime.setText(content);
    }

    LumoChannelMessageUtility utility(nullptr);
    QString text;
    QList<int> errors{42};
    if (form == 0 && units)
        text = LumoChannelMessageUtility::replaceDynamicImages(content);
    else
        utility.pasteFromMimeData(&mime, text, errors);

    // From the run's folder, which always exists: the cache's folder does not until a
    // picture is kept, and no real path is none.
    const QString imageCache = QDir(dir.path()).canonicalPath() + "/cache/image/";
    const std::string stray = pastemarkup::strayMarkup(text, imageCache);
    FUZZ_CHECK(stray.empty(), stray << " in " << fuzz::printable(text.toStdString()) << " from "
                                    << fuzz::printable(rest));
    if (form == 0) {
        const QString& chat = content;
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
