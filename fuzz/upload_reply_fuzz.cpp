// The file server's reply to an upload, which gives the stored file's URL.
// Input: the reply's body.
// Promises: the reply counts as parsed exactly when it is JSON nested no deeper than 256;
// the URL is the text of the object's string member "url" (UTF-8) and empty for anything
// else; nothing nested however deeply exhausts the stack.
#include <QByteArray>
#include <QString>

#include "fuzz/support/fuzzing.h"
#include "fuzz/support/jsondepth.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/core/transferformats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), int(size));
    bool parsed = false;
    const QString url = lumo::uploadReplyUrl(reply, parsed);

    rapidjson::Document document;
    FUZZ_CHECK(parsed == fuzz::isAcceptedJson(document, reply.constData(), size),
               "parsed " << parsed);
    QString expected;
    if (parsed && document.IsObject()) {
        const auto member = document.FindMember("url");
        if (member != document.MemberEnd() && member->value.IsString())
            expected =
                QString::fromUtf8(member->value.GetString(), int(member->value.GetStringLength()));
    }
    FUZZ_CHECK(url == expected,
               "url " << url.toStdString() << " instead of " << expected.toStdString());
    return 0;
}
