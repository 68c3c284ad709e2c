// The reader of a page's arguments to joinTemplateWithData.
// Input: the page's text (UTF-8).
// Promises: text that is not a JSON object gives NotJson; otherwise the channel and
// sub-channel numbers are the leading decimal numbers of their members' texts as the C
// runtime reads them, and a number outside 0 to 4294967295 is out of range, never cut;
// the entrance is never empty.
#include <QString>
#include <cerrno>
#include <cwchar>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "kzutility/json.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"

namespace {

// The C runtime's reading, for comparison: blanks, a sign, digits.
bool reference(const QString& text, quint32& out) {
    const std::wstring wide = text.toStdWString();
    errno = 0;
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(wide.c_str(), &end, 10);
    if (errno == ERANGE || value < 0 || value > 0xFFFFFFFFll)
        return false;
    out = quint32(value);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QString json = QString::fromUtf8(bytes);
    utility_detail::JoinArgs args;
    const utility_detail::JoinParse parse = utility_detail::parseJoinArgs(json, args);

    KZJsonDocument document;
    const bool isObject = document.loadFromData(json.toUtf8()) && document.rootObject().isValid() &&
                          !document.rootObject().isArray();
    FUZZ_CHECK((parse == utility_detail::JoinParse::NotJson) == !isObject,
               "object " << isObject << ": " << fuzz::printable(bytes.toStdString()));
    if (!isObject)
        return 0;
    quint32 channel = 0;
    quint32 sub = 0;
    const bool fits = reference(args.channelText, channel) && reference(args.subText, sub);
    FUZZ_CHECK((parse == utility_detail::JoinParse::Ok) == fits,
               "range of " << fuzz::printable(args.channelText.toStdString()) << ", "
                           << fuzz::printable(args.subText.toStdString()));
    if (fits) {
        FUZZ_CHECK(args.channelId == channel && args.subId == sub,
                   args.channelId << "," << args.subId << " for "
                                  << fuzz::printable(args.channelText.toStdString()) << ", "
                                  << fuzz::printable(args.subText.toStdString()));
    }
    FUZZ_CHECK(!args.entrance.isEmpty(), "empty entrance");
    return 0;
}
