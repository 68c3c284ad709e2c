// The client's component model: the reference-counted interface base, its smart
// pointer and the id text of each interface.
#pragma once

#include <utility>

// Declares an unused virtual slot, so that the slot numbers of an interface can be read
// off its declaration.
#define KZ_UNUSED_SLOT(n) \
    virtual void unusedSlot##n() {}
// Declares the ten unused slots n0 to n9 (KZ_UNUSED_SLOT_DECADE(4): slots 40 to 49).
#define KZ_UNUSED_SLOT_DECADE(n) \
    KZ_UNUSED_SLOT(n##0)         \
    KZ_UNUSED_SLOT(n##1)         \
    KZ_UNUSED_SLOT(n##2)         \
    KZ_UNUSED_SLOT(n##3)         \
    KZ_UNUSED_SLOT(n##4)         \
    KZ_UNUSED_SLOT(n##5)         \
    KZ_UNUSED_SLOT(n##6)         \
    KZ_UNUSED_SLOT(n##7)         \
    KZ_UNUSED_SLOT(n##8)         \
    KZ_UNUSED_SLOT(n##9)

// Interface base. Slots: 0 AddRef, 1 Release, 2 QueryInterface, 3 unused; the operations
// of derived interfaces start at slot 4. Objects delete themselves on their last Release.
class IUnk {
public:
    virtual unsigned long AddRef() = 0;
    virtual unsigned long Release() = 0;
    // On true, *out holds the interface with a reference already added for the caller.
    virtual bool QueryInterface(const char* const& id, void** out) = 0;
    KZ_UNUSED_SLOT(3)

protected:
    ~IUnk() = default;
};

// The id text of an interface: its name followed by "_UUID". Each interface header
// declares it with KZ_INTERFACE_ID right after the interface.
template <typename T>
struct kz_interface_id;

#define KZ_INTERFACE_ID(Name)                                         \
    template <>                                                       \
    struct kz_interface_id<Name> {                                    \
        static constexpr const char* text() { return #Name "_UUID"; } \
    };

KZ_INTERFACE_ID(IUnk)

// Holds one reference on an interface.
template <typename T>
class comptr {
public:
    comptr() = default;
    comptr(T* p) : m_p(p) {  // NOLINT: raw pointers convert, adding a reference
        if (m_p)
            m_p->AddRef();
    }
    comptr(const comptr& other) : comptr(other.m_p) {}
    comptr(comptr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~comptr() { reset(); }

    comptr& operator=(T* p) {
        if (p == m_p)
            return *this;
        if (p)
            p->AddRef();
        T* old = std::exchange(m_p, p);
        if (old)
            old->Release();
        return *this;
    }
    comptr& operator=(const comptr& other) { return *this = other.m_p; }
    comptr& operator=(comptr&& other) noexcept {
        if (this != &other) {
            reset();
            m_p = std::exchange(other.m_p, nullptr);
        }
        return *this;
    }

    void reset() {
        if (T* old = std::exchange(m_p, nullptr))
            old->Release();
    }
    // Takes over a reference that the caller already holds (an out pointer's).
    void attach(T* p) {
        reset();
        m_p = p;
    }
    // Gives up the reference without releasing it.
    T* detach() { return std::exchange(m_p, nullptr); }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};
