// What every fuzz target shares: the check that ends a run with a finding, a reader that
// takes typed values off the input's bytes, and the Qt application some readers need.
//
// A target is one LLVMFuzzerTestOneInput. Built with libFuzzer it explores; built with
// replay.cpp it runs each file of its corpus once, which is how the test run checks it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class QString;

namespace fuzz {

// Prints the broken promise and aborts, which both drivers report as a finding.
[[noreturn]] void fail(const char* condition, const char* file, int line,
                       const std::string& detail);

// Takes values off the front of the input. Once the bytes run out every read gives zeros
// or empty texts, so a target never has to check before reading.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    size_t remaining() const { return m_size - m_pos; }

    uint8_t byte() { return empty() ? 0 : m_data[m_pos++]; }
    bool flag() { return byte() & 1; }
    // Little-endian.
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    // A value in [0, n); 0 when n is 0.
    uint32_t below(uint32_t n) { return n ? u32() % n : 0; }
    // Up to `count` bytes.
    std::string bytes(size_t count);
    // A length byte, then up to that many bytes.
    std::string shortBytes() { return bytes(byte()); }
    std::string rest() { return bytes(remaining()); }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The input cut at every '\n' (the last piece may be empty).
std::vector<std::string> lines(const uint8_t* data, size_t size);
// The bytes as UTF-16 units, little-endian (an odd last byte is dropped): any unit,
// unpaired surrogates included, which UTF-8 cannot carry.
QString utf16Text(const uint8_t* data, size_t size);

// A QCoreApplication for the life of the process, made on first call.
void ensureApplication();
// A QApplication instead, on Qt's offscreen platform unless QT_QPA_PLATFORM names another,
// for targets whose code makes widgets; it must come before any ensureApplication().
void ensureWidgetsApplication();

// A text for a failure message: printable ASCII kept, every other byte as \xNN.
std::string printable(const std::string& bytes);

}  // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                        \
    do {                                                                     \
        if (!(condition)) {                                                  \
            std::ostringstream fuzzDetail_;                                  \
            fuzzDetail_ << detail;                                           \
            ::fuzz::fail(#condition, __FILE__, __LINE__, fuzzDetail_.str()); \
        }                                                                    \
    } while (0)
