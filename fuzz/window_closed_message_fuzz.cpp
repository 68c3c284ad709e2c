// The recognition of the window-closed message among the texts that pages send to the
// main window.
// Input: the message text, as UTF-8.
// Promises: a text counts only when it is a JSON object whose "cmd" is the string
// "windowClosed" and whose "inner" is a string or a number; the message a pop-up sends
// counts; nothing nested however deeply exhausts the stack.
#include <rapidjson/document.h>

#include <QString>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/pages/windowclosedmessage.h"

namespace {

// What the text is when read on its own, without the client's JSON classes.
bool couldCount(const std::string& utf8) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(utf8.data(), utf8.size());
    if (document.HasParseError() || !document.IsObject())
        return false;
    const auto cmd = document.FindMember("cmd");
    const auto inner = document.FindMember("inner");
    return cmd != document.MemberEnd() && cmd->value.IsString() &&
           std::string(cmd->value.GetString(), cmd->value.GetStringLength()) == "windowClosed" &&
           inner != document.MemberEnd() && (inner->value.IsString() || inner->value.IsNumber());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool sent = [] {
        QString text;
        return lumo::makeWindowClosedMessage(&text) && lumo::isWindowClosedMessage(text);
    }();
    FUZZ_CHECK(sent, "the message a pop-up sends does not count");

    const QString message = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    if (lumo::isWindowClosedMessage(message)) {
        const std::string utf8 = message.toStdString();
        FUZZ_CHECK(couldCount(utf8), "counted " << fuzz::printable(utf8));
    }
    return 0;
}
