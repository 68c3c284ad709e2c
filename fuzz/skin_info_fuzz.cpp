// The channel data service's answer about a channel's skin: an object keyed by channel
// whose first value holds "channelSkin" with "imageURL".
// Input: the answer's body.
// Promises: an address is read only from that path, and is the "imageURL" text when that
// member is a string; nothing nested however deeply exhausts the stack.
#include <QByteArray>
#include <QString>
#include <rapidjson/document.h>

#include "fuzz/support/fuzzing.h"
#include "roomweb/channel/lumochanneltheme.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    const QString url = lumo::readSkinImageUrl(body);
    if (url.isEmpty())
        return 0;

    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(body.constData(), size);
    FUZZ_CHECK(!document.HasParseError() && document.IsObject() && document.MemberCount() > 0,
               "an address from no channel");
    const rapidjson::Value& channel = document.MemberBegin()->value;
    FUZZ_CHECK(channel.IsObject(), "an address from a channel that is no object");
    const auto skin = channel.FindMember("channelSkin");
    FUZZ_CHECK(skin != channel.MemberEnd() && skin->value.IsObject(), "an address without a skin");
    const auto image = skin->value.FindMember("imageURL");
    FUZZ_CHECK(image != skin->value.MemberEnd(), "an address without imageURL");
    if (image->value.IsString()) {
        const QString expected =
            QString::fromUtf8(image->value.GetString(), int(image->value.GetStringLength()));
        FUZZ_CHECK(url == expected,
                   "address " << url.toStdString() << " instead of " << expected.toStdString());
    }
    return 0;
}
