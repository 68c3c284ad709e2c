/*
 * Implements the shared fuzzing helpers: a failure report that ends the process, little-endian
 * reads built up from single bytes, splitting of input into lines or UTF-16 units, one-time
 * creation of the Qt application, and escaping of bytes for messages. Each multi-byte read gets
 * its bytes from byte(), so running out of input yields zeros.
 */
#include "fuzz/support/fuzzing.h"

#include <QApplication>
#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void fail(const char* condition, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "%s:%d: promise broken: %s\n  %s\n", file, line, condition,
                 detail.c_str());
    // The flush comes before the abort so that the message is written out before the process dies.
    std::fflush(stderr);
    std::abort();
}

uint16_t Input::u16() {
    // The low byte is read in its own statement, which fixes the read order: bytes 0x34, 0x12 give
    // 0x1234.
    uint16_t lo = byte();
    return static_cast<uint16_t>(lo | byte() << 8);
}

uint32_t Input::u32() {
    uint32_t lo = u16();
    return lo | uint32_t(u16()) << 16;
}

uint64_t Input::u64() {
    uint64_t lo = u32();
    return lo | uint64_t(u32()) << 32;
}

std::string Input::bytes(size_t count) {
    // The count is clamped to what is left, so asking past the end returns a shorter string and
    // never reads beyond the data.
    const size_t n = count < remaining() ? count : remaining();
    std::string out(reinterpret_cast<const char*>(m_data + m_pos), n);
    m_pos += n;
    return out;
}

std::vector<std::string> lines(const uint8_t* data, size_t size) {
    // Starting with one empty piece makes empty input give one empty line, and a trailing '\n'
    // give an empty last piece.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            out.emplace_back();
        else
            out.back() += static_cast<char>(data[i]);
    }
    return out;
}

QString utf16Text(const uint8_t* data, size_t size) {
    QString text;
    text.reserve(int(size / 2));
    for (size_t i = 0; i + 1 < size; i += 2)
        text.append(QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8)));
    return text;
}

void ensureApplication() {
    if (QCoreApplication::instance())
        return;
    // These are static because a Qt application keeps using argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

void ensureWidgetsApplication() {
    if (QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            fail("ensureWidgetsApplication", __FILE__, __LINE__, "a QCoreApplication came first");
        return;
    }
    // The offscreen platform lets widgets be made without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // The backslash is escaped as well, so a literal "\x41" in the input cannot be mistaken
        // for an escape in the output.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace fuzz
