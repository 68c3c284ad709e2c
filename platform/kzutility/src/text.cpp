/*
 * getHashString gives the MD5 digest as 32 lowercase hex characters. URLEncode2 percent-encodes
 * every byte except letters, digits and -._~ through QByteArray.
 */
#include "kzutility/text.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace kzutility::text {

std::string getHashString(const std::string& bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArray::fromRawData(bytes.data(), int(bytes.size())), QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}

std::string URLEncode2(const std::string& text) {
    return QByteArray::fromRawData(text.data(), int(text.size())).toPercentEncoding().toStdString();
}

}  // namespace kzutility::text
