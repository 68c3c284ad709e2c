// Named shared memory: a zeroed memory file per mapping; every view maps it anew, so that
// views have addresses of their own and share their bytes, as on Windows.
#include <windows.h>

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "handles.h"
#include "win32/testing.h"

namespace {

// Views must start at a multiple of this, as on Windows.
constexpr DWORD kAllocationGranularity = 65536;

// The kernel object behind every handle and view of one mapping. The memory file stays open until
// the last handle or view holding it lets go.
class MappingObject : public win32::detail::KernelObject {
public:
    // A mapping whose file could not be made has fd() < 0.
    explicit MappingObject(size_t size) : m_size(size) {
        // The file's size is set once here and never changes.
        m_fd = memfd_create("win32-file-mapping", MFD_CLOEXEC);
        if (m_fd >= 0 && ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~MappingObject() override {
        if (m_fd >= 0)
            close(m_fd);
    }

    bool isSignaled() override { return false; }
    int fd() const { return m_fd; }
    size_t size() const { return m_size; }

private:
    int m_fd = -1;
    size_t m_size;
};

// Holding the mapping keeps its file alive after every handle to it is closed.
struct View {
    std::shared_ptr<MappingObject> mapping;
    size_t length = 0;
};

struct State {
    std::mutex mutex;
    // Weak entries: a name stays taken only while some handle or view holds its mapping. Expired
    // entries remain in the map but count as free.
    std::map<std::string, std::weak_ptr<MappingObject>> names;
    // View address to its mapping, which the view keeps alive.
    std::map<const void*, View> views;
};

State& state() {
    static auto* s = new State;
    return *s;
}

}  // namespace

namespace win32::testing {

// Names whose mapping has gone are skipped.
std::vector<std::string> liveFileMappings() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::string> out;
    for (const auto& entry : s.names) {
        if (!entry.second.expired())
            out.push_back(entry.first);
    }
    return out;
}

int mappedViewCount() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.views.size());
}

}  // namespace win32::testing

extern "C" {

// Partly emulated: only the paging file; protection and attributes are not enforced.
HANDLE CreateFileMappingA(HANDLE file, SECURITY_ATTRIBUTES*, DWORD, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
    // Only memory-backed mappings, with a nonzero size below 4 GiB.
    if (file != INVALID_HANDLE_VALUE || maximumSizeHigh != 0 || maximumSizeLow == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    State& s = state();
    std::shared_ptr<MappingObject> object;
    bool existed = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (name) {
            // operator[] makes the slot when it is missing; a slot that still holds a live mapping
            // is reused.
            std::weak_ptr<MappingObject>& slot = s.names[name];
            object = slot.lock();
            existed = object != nullptr;
            if (!object) {
                // A name that is already live gets the existing object whatever size was asked.
                // Making 4096 bytes and then 8192 under the same name answers
                // ERROR_ALREADY_EXISTS, and views stay limited to 4096.
                object = std::make_shared<MappingObject>(maximumSizeLow);
                slot = object;
            }
        } else {
            object = std::make_shared<MappingObject>(maximumSizeLow);
        }
    }
    // For a named mapping the slot still points at this object, and it expires as soon as the
    // object is dropped on return.
    if (object->fd() < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HANDLE h = win32::detail::insertHandle(object);
    // The last error is set on success too, to ERROR_SUCCESS for a new mapping.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Access and inheritance are not looked at. A name that is unknown or has expired answers
// ERROR_FILE_NOT_FOUND.
HANDLE OpenFileMappingA(DWORD, BOOL, LPCSTR name) {
    std::shared_ptr<MappingObject> object;
    if (name) {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.names.find(name);
        if (it != s.names.end())
            object = it->second.lock();
    }
    if (!object) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return win32::detail::insertHandle(object);
}

// Partly emulated: the desired access is not enforced.
LPVOID MapViewOfFile(HANDLE mapping, DWORD, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    // The cast rejects handles of any other kind with ERROR_INVALID_HANDLE.
    auto object = std::dynamic_pointer_cast<MappingObject>(win32::detail::lookupHandle(mapping));
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // An offset of 65536 is accepted, while 4096 answers ERROR_MAPPED_ALIGNMENT.
    if (offsetLow % kAllocationGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The offset is checked first so that size minus offset cannot wrap around. With a size of
    // 4096, an offset of 0 and 5000 bytes is refused.
    if (offsetHigh != 0 || offsetLow >= object->size() || bytes > object->size() - offsetLow) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // Zero bytes maps up to the end: with a size of 200000 and an offset of 65536, the view is
    // 134464 bytes.
    const size_t length = bytes ? bytes : object->size() - offsetLow;
    void* view = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, object->fd(),
                      static_cast<off_t>(offsetLow));
    if (view == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Each mmap gives a fresh address, so each view has an entry of its own, keyed by the address
    // that UnmapViewOfFile is given.
    s.views[view] = {std::move(object), length};
    return view;
}

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
    // The View moved out here keeps the mapping alive until return, so the unmapping, and any
    // closing of the file, happens outside the lock.
    View released;  // unmapped outside the lock
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.views.find(baseAddress);
        if (it == s.views.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        released = std::move(it->second);
        s.views.erase(it);
    }
    // Unmaps the length recorded when the view was mapped.
    munmap(const_cast<void*>(baseAddress), released.length);
    return TRUE;
}

}  // extern "C"
