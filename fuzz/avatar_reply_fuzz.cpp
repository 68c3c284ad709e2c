// The client's user-information reply as the own avatar reads it: a JSON object whose
// "uinfos" array holds, as text, the user's JSON object.
// Input: the reply's text.
// Promises: a reply is read only from an object with a non-empty "uinfos" array whose
// first element's text is a JSON object; its address is one of the four picture members
// (the first non-empty in their order) or empty; nothing nested however deeply exhausts
// the stack.
#include <QByteArray>
#include <QString>
#include <rapidjson/document.h>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/channel/lumochannelavatarlogo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    const std::optional<lumo::AvatarReply> read = lumo::readAvatarReply(reply);
    if (!read)
        return 0;

    rapidjson::Document outer;
    outer.Parse<rapidjson::kParseIterativeFlag>(reply.data(), reply.size());
    FUZZ_CHECK(!outer.HasParseError() && outer.IsObject(), "read from no object");
    const auto infos = outer.FindMember("uinfos");
    FUZZ_CHECK(infos != outer.MemberEnd() && infos->value.IsArray() && !infos->value.Empty(),
               "read without users");
    const rapidjson::Value& first = infos->value[0];
    if (!first.IsString())
        return 0;  // an element that is itself an object reads as its JSON text
    rapidjson::Document user;
    user.Parse<rapidjson::kParseIterativeFlag>(first.GetString(), first.GetStringLength());
    FUZZ_CHECK(!user.HasParseError() && user.IsObject(), "read from a user that is no object");
    // With every picture member a text (or absent) the address is the first non-empty one.
    QString expected;
    bool allText = true;
    for (const char* key : {"hd_logo_100", "custom_logo", "hd_logo_144", "hd_logo_640"}) {
        const auto member = user.FindMember(key);
        if (member == user.MemberEnd() || member->value.IsNull())
            continue;
        if (!member->value.IsString()) {
            allText = false;
            continue;
        }
        if (expected.isEmpty())
            expected =
                QString::fromUtf8(member->value.GetString(), int(member->value.GetStringLength()));
    }
    if (allText)
        FUZZ_CHECK(read->url == expected, "address " << read->url.toStdString() << " instead of "
                                                     << expected.toStdString());
    return 0;
}
