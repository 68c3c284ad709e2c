/*
 * Defines the critical-section lock, its scope guard, the date-format holder, and the load-time
 * objects behind the three accessors. The two locks and the format array are namespace-scope
 * objects of this one file, so they are built in definition order. The accessors hand out
 * references to those objects.
 */
#include "roomweb/messaging/marshal/zpk-lock.h"

namespace {

// 1024 spins, and the high bit has the wait event made up front.
constexpr DWORD kSpinCount = 0x80000400;

// Made at load in this order and destroyed at unload in the reverse order.
MarshalLock g_allocatorLock;
MarshalLock g_secondLock;
const std::array<MarshalDateFormat, 9> g_dateFormats = {
    MarshalDateFormat(L"YYYY-MM-DD hh:mm:ss"), MarshalDateFormat(L"MM/DD/YYYY hh:mm:ss"),
    MarshalDateFormat(L"YYYY-MM-DD hh:mm"),    MarshalDateFormat(L"MM/DD/YYYY hh:mm:ss"),
    MarshalDateFormat(L"YYYYMMDDhhmmss"),      MarshalDateFormat(L"YYYY-MM-DD"),
    MarshalDateFormat(L"MM/DD/YYYY"),          MarshalDateFormat(L"YYYYMMDD"),
    MarshalDateFormat(L"YYYYMMDDhhmm"),
};

}  // namespace

MarshalLock::MarshalLock() {
    InitializeCriticalSectionAndSpinCount(&m_section, kSpinCount);
}

MarshalLock::~MarshalLock() {
    DeleteCriticalSection(&m_section);
}

void MarshalLock::lock() {
    EnterCriticalSection(&m_section);
}

void MarshalLock::unlock() {
    LeaveCriticalSection(&m_section);
}

bool MarshalLock::tryLock() {
    // TryEnterCriticalSection answers nonzero when it enters, and also when the calling thread
    // already owns the section.
    return TryEnterCriticalSection(&m_section) != FALSE;
}

CRITICAL_SECTION* MarshalLock::nativeHandle() {
    return &m_section;
}

MarshalLockGuard::MarshalLockGuard(MarshalLock* lock, const char*, int) : m_lock(lock) {
    // A null lock makes the guard do nothing, here and in its destructor.
    if (m_lock)
        m_lock->lock();
}

MarshalLockGuard::~MarshalLockGuard() {
    if (m_lock)
        m_lock->unlock();
}

MarshalDateFormat::MarshalDateFormat(const wchar_t* text) : m_text(text ? text : L"") {}

MarshalDateFormat::~MarshalDateFormat() = default;

MarshalLock& marshalAllocatorLock() {
    return g_allocatorLock;
}

MarshalLock& marshalSecondLock() {
    return g_secondLock;
}

const std::array<MarshalDateFormat, 9>& marshalDateFormats() {
    return g_dateFormats;
}
