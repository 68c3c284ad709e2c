/*
 * Gives read access to a named file mapping shared with the client. Construction creates or opens
 * the "mutex_" guard, and open() creates or opens the mapping and maps all m_size bytes. Callers
 * hold lock() or a Locker while the record readers decode little-endian fields at fixed offsets.
 * Every read is bounded by m_size, and an unopened memory yields zeros.
 */
#include "roomweb/app/lumosharedmemory.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kCommitReadWrite = 0x8000004;  // SEC_COMMIT | PAGE_READWRITE
constexpr size_t kWebLinkUrlOffset = 32;
constexpr size_t kAiModeUrlOffset = 20;

template <typename T>
T field(const LumoSharedMemory& memory, size_t offset) {
    // Example: with size 24, a uint64 at offset 16 fits (16 + 8 = 24) but an int32 at offset 24
    // does not, so that field reads as 0.
    if (!memory.data() || offset + sizeof(T) > memory.size())
        return T();
    T value;
    // memcpy reads the field at any offset without needing alignment; the bytes are then turned
    // from little-endian into host order.
    std::memcpy(&value, memory.data() + offset, sizeof value);
    return qFromLittleEndian(value);
}

QString urlAt(const LumoSharedMemory& memory, size_t offset, uint32_t statedLength) {
    if (!memory.data() || offset >= memory.size())
        return QString();
    const char* start = reinterpret_cast<const char*>(memory.data() + offset);
    // Example: with a stated length of 1000, size 64 and offset 32, only the 32 bytes up to the
    // end are read.
    const size_t length = std::min<size_t>(statedLength, memory.size() - offset);
    const size_t end = std::find(start, start + length, '\0') - start;
    return QString::fromUtf8(start, static_cast<int>(end));
}

}  // namespace

LumoSharedMemory::LumoSharedMemory(const std::string& name, uint32_t size)
    : m_name(name), m_size(size) {
    m_mutex = CreateMutexA(nullptr, FALSE, ("mutex_" + name).c_str());
}

LumoSharedMemory::~LumoSharedMemory() {
    if (m_mapping)
        CloseHandle(m_mapping);
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mutex)
        CloseHandle(m_mutex);
}

DWORD LumoSharedMemory::open(int mode, int protect, SECURITY_ATTRIBUTES* attributes) {
    // A memory that is already mapped reports success without creating or opening anything again.
    if (m_view)
        return 0;
    if (mode == 1) {
        m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, attributes,
                                       protect == -1 ? kCommitReadWrite : DWORD(protect), 0, m_size,
                                       m_name.c_str());
        if (!m_mapping)
            return GetLastError();
    } else if (mode == 0) {
        m_mapping = OpenFileMappingA(protect == -1 ? FILE_MAP_ALL_ACCESS : DWORD(protect), FALSE,
                                     m_name.c_str());
        if (!m_mapping)
            return GetLastError();
    }
    // A mode other than 0 or 1 never makes a mapping and ends here.
    if (!m_mapping)
        return ERROR_INVALID_HANDLE;
    m_view = MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, m_size);
    return m_view ? 0 : GetLastError();
}

// The guard is kept even when abandoned: it is shared by the GUI thread and a pool
// task, so closing it on one thread while the other waits would be a handle race.
void LumoSharedMemory::lock() {
    if (m_mutex)
        WaitForSingleObject(m_mutex, INFINITE);
}

void LumoSharedMemory::unlock() {
    if (m_mutex)
        ReleaseMutex(m_mutex);
}

WebLinkRecord readWebLinkRecord(const LumoSharedMemory& memory) {
    WebLinkRecord r;
    // Web-link layout: valid at 0, sid at 4, subSid at 8, writeTime at 16, code at 24, URL length
    // at 28 and URL bytes from 32. Bytes 12 to 15 are not read.
    r.valid = field<uint32_t>(memory, 0);
    r.sid = field<uint32_t>(memory, 4);
    r.subSid = field<uint32_t>(memory, 8);
    r.writeTime = field<uint64_t>(memory, 16);
    r.code = field<int32_t>(memory, 24);
    r.url = urlAt(memory, kWebLinkUrlOffset, field<uint32_t>(memory, 28));
    return r;
}

AiModeRecord readAiModeRecord(const LumoSharedMemory& memory) {
    AiModeRecord r;
    r.valid = field<uint32_t>(memory, 0);
    r.sid = field<uint32_t>(memory, 4);
    r.subSid = field<uint32_t>(memory, 8);
    // AI-mode layout: valid, sid and subSid as in the web-link record, URL length at 16 and URL
    // bytes from 20.
    r.url = urlAt(memory, kAiModeUrlOffset, field<uint32_t>(memory, 16));
    return r;
}
