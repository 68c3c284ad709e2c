// Reader of one named shared memory that the client writes, guarded against the writer
// by the named mutex "mutex_<name>", and the two records the client keeps in such
// memories for the process that shows a channel.
#pragma once

#include <windows.h>

#include <QString>
#include <cstdint>
#include <string>

class LumoSharedMemory {
public:
    // Creates or opens the guard mutex; the memory itself is reached by open().
    LumoSharedMemory(const std::string& name, uint32_t size);
    ~LumoSharedMemory();
    LumoSharedMemory(const LumoSharedMemory&) = delete;
    LumoSharedMemory& operator=(const LumoSharedMemory&) = delete;

    // Mode 1 creates the mapping on the paging file, mode 0 opens an existing one; then
    // the whole size is mapped. 0 on success, else the Windows error code (6 for an
    // unknown mode).
    DWORD open(int mode, int protect = -1, SECURITY_ATTRIBUTES* attributes = nullptr);
    // Blocks until this thread holds the guard. A guard abandoned by a writer that died
    // counts as held: the writer's half-written record is read as it is.
    void lock();
    void unlock();

    // The mapped view, null until open() succeeded. Read it only while locked.
    const unsigned char* data() const { return static_cast<const unsigned char*>(m_view); }
    uint32_t size() const { return m_size; }
    const std::string& name() const { return m_name; }

    // Holds the guard for a scope.
    class Locker {
    public:
        explicit Locker(LumoSharedMemory& memory) : m_memory(memory) { m_memory.lock(); }
        ~Locker() { m_memory.unlock(); }
        Locker(const Locker&) = delete;
        Locker& operator=(const Locker&) = delete;

    private:
        LumoSharedMemory& m_memory;
    };

private:
    std::string m_name;
    uint32_t m_size;
    void* m_view = nullptr;
    HANDLE m_mutex = nullptr;
    HANDLE m_mapping = nullptr;
};

// The web-link record: the client's own answer to the landing query of a channel.
struct WebLinkRecord {
    uint32_t valid = 0;  // 1 when the record holds an answer
    uint32_t sid = 0;
    uint32_t subSid = 0;
    uint64_t writeTime = 0;  // the writer's GetTickCount64
    int32_t code = 0;
    QString url;
};

// The AI-mode record: the entry URL when the AI feature asked for the join.
struct AiModeRecord {
    uint32_t valid = 0;
    uint32_t sid = 0;
    uint32_t subSid = 0;
    QString url;
};

// Both read the memory as it is now (the caller holds the lock). A record's URL is its
// stated length of UTF-8 bytes, ending early at a zero byte and never read past the end
// of the memory whatever the stated length. An unopened memory reads as an empty record.
WebLinkRecord readWebLinkRecord(const LumoSharedMemory& memory);
AiModeRecord readAiModeRecord(const LumoSharedMemory& memory);
