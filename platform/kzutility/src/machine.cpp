// The machine as the utility library describes it (set by tests), the test configuration
// file, Base64 and URL encoding.
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "kzutility/minfo.h"
#include "kzutility/system.h"
#include "kzutility/testing.h"
#include "kzutility/text.h"
#include "kzutility/ufile.h"
#include "platform/utf8.h"
#include "state.h"

namespace {

// These defaults are what machine() starts with and what resetMachine restores.
constexpr char kDefaultMac[] = "0A-1B-2C-3D-4E-5F";
constexpr wchar_t kDefaultCpuName[] = L"Stand-in Processor @ 2.40GHz";
constexpr unsigned kDefaultCores = 4;

// State set by the testing hooks and read by the minfo, system and ufile getters, all under one
// mutex.
struct Machine {
    std::mutex mutex;
    std::string mac = kDefaultMac;
    std::wstring cpuName = kDefaultCpuName;
    unsigned cores = kDefaultCores;
    std::wstring testConfigFile;  // empty: the default under the home folder
};

Machine& machine() {
    // Allocated once and never freed, so it stays usable while other statics are destroyed.
    static Machine* m = new Machine;
    return *m;
}

}  // namespace

namespace kzutility::minfo {

std::string getMacInfo() {
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.mac;
}

}  // namespace kzutility::minfo

namespace kzutility::system {

std::wstring getCPUName() {
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.cpuName;
}

unsigned getCoreNumber() {
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.cores;
}

}  // namespace kzutility::system

namespace kzutility::ufile {

std::wstring getTestConfigFilePath() {
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    // With no path set by a test, the file is test.ini in .lumo under the home folder.
    return m.testConfigFile.empty() ? detail::homeFolder() + L"/.lumo/test.ini" : m.testConfigFile;
}

}  // namespace kzutility::ufile

namespace kzutility::text {

// Each three bytes form a 24-bit number, which is split into four 6-bit indexes into the alphabet:
// "Man" is 0x4D616E, giving "TWFu".
std::string toBase64String(const std::string& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Exactly the output size: 4 bytes reserve (4+2)/3*4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 |
                           uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    // One or two leftover bytes are padded with '=' to four characters: "M" gives "TQ==" and "Ma"
    // gives "TWE=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t n =
            uint32_t(uint8_t(bytes[i])) << 16 | (two ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += two ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Works on the UTF-8 bytes. ASCII letters, digits and -_.~ stay as they are; every other byte
// becomes %XX in upper-case hex. L" " gives "%20", and "é" gives "%C3%A9".
std::wstring URLEncode(const std::wstring& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    for (unsigned char byte : platform::toUtf8(text)) {
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' ||
                           byte == '.' || byte == '~';
        if (plain) {
            out += wchar_t(byte);
        } else {
            out += L'%';
            out += wchar_t(kHex[byte >> 4]);
            out += wchar_t(kHex[byte & 15]);
        }
    }
    return out;
}

}  // namespace kzutility::text

namespace kzutility::testing {

void setMacInfo(const std::string& mac) {
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.mac = mac;
}

// Name and core count change under one lock, so a reader never sees one without the other.
void setCpu(const std::wstring& name, unsigned cores) {
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.cpuName = name;
    m.cores = cores;
}

void setTestConfigFilePath(const std::wstring& path) {
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.testConfigFile = path;
}

}  // namespace kzutility::testing

namespace kzutility::detail {

void resetMachine() {
    Machine& m = machine();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.mac = kDefaultMac;
    m.cpuName = kDefaultCpuName;
    m.cores = kDefaultCores;
    // Clearing the path brings getTestConfigFilePath back to the home-folder default.
    m.testConfigFile.clear();
}

}  // namespace kzutility::detail
