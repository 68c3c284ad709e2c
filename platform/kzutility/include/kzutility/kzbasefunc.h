// Keyed digests of the client's utility library.
#pragma once

#include <cstddef>

namespace kzutility::kzBaseFunc {

// A hash function that kzUtilityhmac can key.
struct HashFunction;
// SHA-256.
const HashFunction* kzUtilityesha256();

// The HMAC of the data under the key with the hash function, written into `out`; answers
// the digest's length, or 0 (nothing written) when `out` is too small or the function is
// null.
size_t kzUtilityhmac(const HashFunction* hash, const unsigned char* key, size_t keyLength,
                     const unsigned char* data, size_t dataLength, unsigned char* out,
                     size_t outSize);

}  // namespace kzutility::kzBaseFunc
