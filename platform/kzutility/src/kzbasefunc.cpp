/*
 * Computes HMAC with Qt's message authentication code over the hash that a HashFunction names.
 * kzUtilityesha256 hands out one shared SHA-256 instance. kzUtilityhmac copies the digest into out
 * and returns its length. It returns 0 for a null hash, a null out, or a buffer smaller than the
 * digest: SHA-256 needs 32 bytes, so 31 gets nothing.
 */
#include "kzutility/kzbasefunc.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <cstring>

namespace kzutility::kzBaseFunc {

struct HashFunction {
    QCryptographicHash::Algorithm algorithm;
};

const HashFunction* kzUtilityesha256() {
    static const HashFunction sha256{QCryptographicHash::Sha256};
    return &sha256;
}

size_t kzUtilityhmac(const HashFunction* hash, const unsigned char* key, size_t keyLength,
                     const unsigned char* data, size_t dataLength, unsigned char* out,
                     size_t outSize) {
    if (!hash || !out)
        return 0;
    const QByteArray digest = QMessageAuthenticationCode::hash(
        QByteArray(reinterpret_cast<const char*>(data), int(dataLength)),
        QByteArray(reinterpret_cast<const char*>(key), int(keyLength)), hash->algorithm);
    if (size_t(digest.size()) > outSize)
        return 0;
    std::memcpy(out, digest.constData(), size_t(digest.size()));
    return size_t(digest.size());
}

}  // namespace kzutility::kzBaseFunc
