// The marshalling code's lock over a critical section, the scope that holds it, and the
// date-format texts it keeps for the life of the library.
//
// Two locks and nine date formats exist from load to unload: the first lock serialises
// the creation of the default allocator; the second and the formats are kept for
// callers of the marshalling code.
#pragma once

#include <array>
#include <string>

#include <windows.h>

class MarshalLock {
public:
    MarshalLock();
    virtual ~MarshalLock();
    MarshalLock(const MarshalLock&) = delete;
    MarshalLock& operator=(const MarshalLock&) = delete;

    virtual void lock();
    virtual void unlock();
    // True when entered.
    virtual bool tryLock();
    virtual CRITICAL_SECTION* nativeHandle();

private:
    CRITICAL_SECTION m_section;
};

// Holds `lock` for its scope; `sourceFile` and `line` name the place that takes it.
class MarshalLockGuard {
public:
    MarshalLockGuard(MarshalLock* lock, const char* sourceFile, int line);
    ~MarshalLockGuard();
    MarshalLockGuard(const MarshalLockGuard&) = delete;
    MarshalLockGuard& operator=(const MarshalLockGuard&) = delete;

private:
    MarshalLock* m_lock;
};

class MarshalDateFormat {
public:
    // A null text gives an empty one.
    explicit MarshalDateFormat(const wchar_t* text);
    virtual ~MarshalDateFormat();

    const std::wstring& text() const { return m_text; }

private:
    std::wstring m_text;
};

// The lock round the creation of the default allocator.
MarshalLock& marshalAllocatorLock();
// The second process-wide lock.
MarshalLock& marshalSecondLock();
// The nine date formats, in the order they are made.
const std::array<MarshalDateFormat, 9>& marshalDateFormats();
