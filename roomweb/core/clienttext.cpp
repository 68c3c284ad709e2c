/*
 * Converts between Unicode and the client's GBK bytes through one codec, looked up on first use
 * and kept for the process.
 */
#include "roomweb/core/clienttext.h"

#include <QTextCodec>

namespace lumo {

namespace {
QTextCodec* clientCodec() {
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}
}  // namespace

QString fromClientText(const char* text, int size) {
    if (!text)
        return QString();
    // A negative size means a zero-terminated text, measured with qstrlen.
    return clientCodec()->toUnicode(text, size < 0 ? int(qstrlen(text)) : size);
}

QString fromClientText(const std::string& text) {
    return fromClientText(text.data(), int(text.size()));
}

std::string toClientText(const QString& text) {
    return clientCodec()->fromUnicode(text).toStdString();
}

}  // namespace lumo
