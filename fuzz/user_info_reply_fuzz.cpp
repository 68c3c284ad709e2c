// The reader of the client's user-information replies: the context that names the asking
// object and the JSON text that pages get.
// Input: a line with the context, then the JSON text.
// Promises: a context is an identity only when it is decimal digits within 32 bits
// (leading zeros allowed), read exactly; a reply that parses as JSON nested no deeper
// than 256 reaches pages as its UTF-8 text unchanged; any other is un-escaped once, never
// growing and adding no escaped quote; nothing nested however deeply exhausts the stack.
#include <QString>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "fuzz/support/jsondepth.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/pages/lumoutilityapi_p.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = bytes.find('\n');
    const std::string context = cut == std::string::npos ? bytes : bytes.substr(0, cut);
    const std::string json = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);

    quint32 identity = 7;
    const QString contextText = QString::fromStdString(context);
    const bool isIdentity = lumo::parseDecimal(contextText, identity);
    bool digits = !context.empty();
    for (char c : context)
        digits = digits && c >= '0' && c <= '9';
    // Leading zeros do not count towards the number's size.
    const size_t first = context.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "0" : context.substr(first);
    const unsigned long long value =
        digits && significant.size() <= 10 ? std::stoull(significant) : ~0ull;
    FUZZ_CHECK(isIdentity == (digits && value <= 0xFFFFFFFFull),
               "context " << fuzz::printable(context));
    FUZZ_CHECK(isIdentity ? identity == value : identity == 7,
               "identity " << identity << " of " << fuzz::printable(context));

    const QString page = utility_detail::userInfoForPage(json);
    const QString text = QString::fromUtf8(json.data(), int(json.size()));
    rapidjson::Document document;
    if (fuzz::isAcceptedJson(document, json.data(), json.size())) {
        FUZZ_CHECK(page == text, "valid JSON changed: " << fuzz::printable(json));
    } else {
        FUZZ_CHECK(page.size() <= text.size(), "un-escaping grew " << fuzz::printable(json));
        FUZZ_CHECK(page.count(QStringLiteral("\\\"")) <= text.count(QStringLiteral("\\\"")),
                   "escaped quotes added to " << fuzz::printable(json));
    }
    return 0;
}
