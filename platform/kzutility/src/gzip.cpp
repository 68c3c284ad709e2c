/*
 * Inflates gzip data in memory with zlib, refusing output past a caller's limit, and packs gzip
 * data for tests. UnZipGzip returns true only for a complete stream that fits the limit. Every
 * other outcome leaves out empty, even text that was already inflated.
 */
#include <zlib.h>

#include <algorithm>

#include "kzutility/testing.h"
#include "kzutility/zip.h"

namespace kzutility::zip {

bool UnZipGzip(const std::string& gzip, std::string& out, size_t limit) {
    out.clear();
    z_stream stream{};
    // 16 + the largest window: a gzip header and trailer, nothing else.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
    stream.avail_in = static_cast<uInt>(gzip.size());
    // The stream is inflated in 16 KiB chunks, and each chunk is checked against the limit before
    // it is appended.
    char buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END)
            break;
        const size_t produced = sizeof buffer - stream.avail_out;
        // A 1015-byte result passes with a limit of 1015 and fails with 1014.
        if (out.size() + produced > limit) {
            result = Z_BUF_ERROR;
            break;
        }
        out.append(buffer, produced);
        // No input left and none pending: the stream was cut short.
        if (result == Z_OK && stream.avail_in == 0 && produced == 0) {
            result = Z_BUF_ERROR;
            break;
        }
    }
    inflateEnd(&stream);
    // Anything but Z_STREAM_END fails. This covers zlib errors and the two Z_BUF_ERROR cases set
    // above.
    if (result != Z_STREAM_END) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace kzutility::zip

namespace kzutility::testing {

std::string gzip(const std::string& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound plus a small margin lets one Z_FINISH call produce the whole stream. total_out
    // then trims the string to the real size.
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace kzutility::testing
