// The channel entry's records in the client's shared memories (web link and AI mode), read
// from memories of any content and size, and read back after the client's writer.
// Input: a size choice (2 bytes), then the memory's bytes; the same bytes make the record
// that the client's writer puts.
// Promises: a field is its little-endian bytes when it lies inside the memory, else 0; the
// URL is the stated number of bytes, cut at the memory's end and at a zero byte, decoded
// as UTF-8, and nothing beyond the memory's end is ever read (the mapping holds marker
// bytes there); a record written by the client reads back as written.
#include <windows.h>

#include <QString>
#include <algorithm>
#include <cstring>
#include <string>

#include "client/testing.h"
#include "fuzz/support/fuzzing.h"
#include "roomweb/app/lumosharedmemory.h"

namespace ct = client::testing;

namespace {

constexpr char kName[] = "fuzz_entry_record";
constexpr uint32_t kMaxSize = 8192;
// Bytes of the mapping behind the reader's size: a read past its memory meets them.
constexpr uint32_t kBeyond = 64;
constexpr char kMarker = 'Z';

template <typename T>
T field(const std::string& memory, size_t offset) {
    if (offset + sizeof(T) > memory.size())
        return T();
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(static_cast<unsigned char>(memory[offset + i])) << (8 * i);
    return v;
}

QString url(const std::string& memory, size_t offset, uint32_t stated) {
    if (offset >= memory.size())
        return QString();
    std::string bytes = memory.substr(offset, stated);
    bytes = bytes.substr(0, bytes.find('\0'));
    return QString::fromUtf8(bytes.data(), int(bytes.size()));
}

// The memory holds `content` and the marker bytes behind it; the reader maps only the
// content's size.
void checkReaders(const std::string& content) {
    const uint32_t size = uint32_t(content.size());
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size + kBeyond, kName);
    FUZZ_CHECK(mapping, "no mapping of " << size);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    FUZZ_CHECK(view, "no view");
    std::memcpy(view, content.data(), size);
    std::memset(view + size, kMarker, kBeyond);
    {
        LumoSharedMemory memory(kName, size);
        FUZZ_CHECK(memory.open(0) == 0, "the reader does not open");
        LumoSharedMemory::Locker lock(memory);
        const WebLinkRecord web = readWebLinkRecord(memory);
        FUZZ_CHECK(web.valid == field<uint32_t>(content, 0) &&
                       web.sid == field<uint32_t>(content, 4) &&
                       web.subSid == field<uint32_t>(content, 8) &&
                       web.writeTime == field<uint64_t>(content, 16) &&
                       web.code == field<int32_t>(content, 24),
                   "a web-link field is not its bytes");
        FUZZ_CHECK(web.url == url(content, 32, field<uint32_t>(content, 28)),
                   "the web-link URL is not its bytes: " << fuzz::printable(web.url.toStdString()));
        const AiModeRecord ai = readAiModeRecord(memory);
        FUZZ_CHECK(ai.valid == field<uint32_t>(content, 0) &&
                       ai.sid == field<uint32_t>(content, 4) &&
                       ai.subSid == field<uint32_t>(content, 8),
                   "an AI-mode field is not its bytes");
        FUZZ_CHECK(ai.url == url(content, 20, field<uint32_t>(content, 16)),
                   "the AI-mode URL is not its bytes: " << fuzz::printable(ai.url.toStdString()));
    }
    UnmapViewOfFile(view);
    CloseHandle(mapping);
}

// What the client writes reads back, within the 4000 bytes the client gives a record.
void checkRoundTrip(fuzz::Input& in) {
    static ct::EntrySharedMemories* client = new ct::EntrySharedMemories(0xF022);
    ct::WebLinkRecord web;
    web.valid = in.u32();
    web.sid = in.u32();
    web.subSid = in.u32();
    web.code = int32_t(in.u32());
    web.url = in.shortBytes();
    ct::AiModeRecord ai;
    ai.valid = web.valid;
    ai.sid = web.sid;
    ai.subSid = web.subSid;
    ai.url = in.rest().substr(0, 4000);
    client->writeWebLink(web);
    client->writeAiMode(ai);

    LumoSharedMemory webMemory(ct::EntrySharedMemories::webLinkName(0xF022), 4000);
    LumoSharedMemory aiMemory(ct::EntrySharedMemories::aiModeName(0xF022), 4000);
    FUZZ_CHECK(webMemory.open(0) == 0 && aiMemory.open(0) == 0, "the client's memories");
    const WebLinkRecord webRead = readWebLinkRecord(webMemory);
    const AiModeRecord aiRead = readAiModeRecord(aiMemory);
    auto written = [](const std::string& bytes, size_t room) {
        const std::string kept = bytes.substr(0, room).substr(0, bytes.find('\0'));
        return QString::fromUtf8(kept.data(), int(kept.size()));
    };
    FUZZ_CHECK(webRead.valid == web.valid && webRead.sid == web.sid &&
                   webRead.subSid == web.subSid && webRead.code == web.code,
               "a web-link field changed");
    FUZZ_CHECK(webRead.url == written(web.url, 4000 - 32), "the web-link URL changed");
    FUZZ_CHECK(aiRead.valid == ai.valid && aiRead.sid == ai.sid && aiRead.subSid == ai.subSid,
               "an AI-mode field changed");
    FUZZ_CHECK(aiRead.url == written(ai.url, 4000 - 20), "the AI-mode URL changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    fuzz::Input in(data, size);
    const uint32_t memorySize = in.u16() % (kMaxSize + 1);
    std::string content = in.bytes(memorySize);
    if (memorySize > 0)
        content.resize(memorySize, '\0');  // the stated size, zero-filled as a new mapping is
    checkReaders(content.empty() ? std::string(1, '\0') : content);

    fuzz::Input again(data, size);
    checkRoundTrip(again);
    return 0;
}
