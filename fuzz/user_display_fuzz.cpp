// The display forms of a member's texts from the client's record: the signature with its
// picture tags, and the nick through the display-name filter.
// Input: the text, UTF-16LE (unpaired surrogates included).
// Promises: with no picture the signature comes back as it is; with a picture for every
// tag exactly the tags asked about are dropped, each a bracketed one to three word
// characters, in order; the nick without a fallback is the filtered nick.
#include <QImage>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "gexfw/testing.h"
#include "roomweb/channel/base/userdisplay.h"
#include "roomweb/core/displaynamefilter.h"

namespace {

QStringList askedTags() {
    QStringList tags;
    for (const gexfw::testing::BusCall& call : gexfw::testing::busCalls())
        tags << call.args.value(0).toString();
    return tags;
}

QString signatureWithPictures(const wchar_t* text, bool pictures) {
    gexfw::testing::reset();
    gexfw::testing::setBusAnswer(
        "ImService", "IMessenger", "getVipSignaturePixmap", [pictures](const QVariantList&) {
            return pictures ? QVariant(QImage(1, 1, QImage::Format_RGB32)) : QVariant();
        });
    return displaySignature(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring wide = fuzz::utf16Text(data, size).toStdWString();
    // What the functions see: the text up to its first zero, as the client hands it.
    const QString text = QString::fromWCharArray(wide.c_str());

    FUZZ_CHECK(signatureWithPictures(wide.c_str(), false) == text, "a tag without a picture went");
    const QStringList asked = askedTags();
    const QString dropped = signatureWithPictures(wide.c_str(), true);
    FUZZ_CHECK(askedTags() == asked, "the tags asked about depend on the answers");

    const QRegExp tag(QStringLiteral("\\[\\w{1,3}\\]"));
    QString expected;
    int cursor = 0;
    for (const QString& t : asked) {
        FUZZ_CHECK(tag.exactMatch(t), "asked about " << t.toStdString());
        const int at = text.indexOf(t, cursor);
        FUZZ_CHECK(at >= 0, "a tag out of order: " << t.toStdString());
        expected += text.midRef(cursor, at - cursor);
        cursor = at + t.size();
    }
    expected += text.midRef(cursor);
    FUZZ_CHECK(dropped == expected, "the tags dropped are not the ones asked about");

    QString filtered = text;
    if (DisplayNameFilter::instance().needsFiltering(filtered))
        DisplayNameFilter::instance().filter(filtered);
    FUZZ_CHECK(displayNickname(wide.c_str(), QString()) == filtered, "the nick is not filtered");
    return 0;
}
