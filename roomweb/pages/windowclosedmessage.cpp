/*
 * Builds and recognizes the window-closed message with the client's JSON writer and reader. The
 * writer's UTF-8 output becomes the message text.
 */
#include "roomweb/pages/windowclosedmessage.h"

#include <string>

#include "kzutility/json.h"

namespace lumo {

bool makeWindowClosedMessage(QString* text) {
    KZJsonRW writer;
    writer.set(L"inner", KZJsonRW::Number, L"1");
    writer.set(L"cmd", KZJsonRW::String, L"windowClosed");
    std::string utf8;
    if (!writer.save(utf8))
        return false;
    *text = QString::fromStdString(utf8);
    return true;
}

bool isWindowClosedMessage(const QString& message) {
    KZJsonDocument document;
    if (!document.loadFromData(message.toUtf8()))
        return false;
    const KZJsonObject root = document.rootObject();
    if (!root.isValid())
        return false;
    bool ok = false;
    // "inner" is fetched as text and parsed as a decimal number, so "1" or "7" passes while "0",
    // "" or "1.0" fails.
    const qulonglong inner = QString::fromStdWString(root.get(L"inner")).toULongLong(&ok, 10);
    return ok && inner != 0 && root.get(L"cmd") == L"windowClosed";
}

}  // namespace lumo
