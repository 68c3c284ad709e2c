// A hash table keyed by 64-bit tree ids with its entries stored in one array (open
// addressing, linear probing), so that a lookup or an insertion among a million users
// touches one or two cache lines and allocates nothing but an occasional larger array.
// The id with every bit set (kNoTreeId) marks a free slot and cannot be stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "roomweb/channeltree/lumochanneltreeitem.h"

template <typename V>
class IdTable {
public:
    size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }

    // Asks for the line where id's probe run starts and the line after it, so that a
    // lookup, insertion or removal soon after does not wait on memory: a run, and the
    // shift after a removal, often reaches past the first line.
    void prefetch(UID_T id) const {
        if (m_slots.empty())
            return;
        const size_t h = home(id);
        __builtin_prefetch(&m_slots[h]);
        __builtin_prefetch(&m_slots[(h + kSlotsPerLine) & m_mask]);
    }

    V* find(UID_T id) {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = home(id);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.id == id)
                return &slot.value;
            if (slot.id == kNoTreeId)
                return nullptr;
        }
    }
    const V* find(UID_T id) const { return const_cast<IdTable*>(this)->find(id); }
    bool contains(UID_T id) const { return find(id) != nullptr; }
    V value(UID_T id) const {
        const V* v = find(id);
        return v ? *v : V();
    }

    // Stores the value under id (replacing one stored before); false for kNoTreeId.
    bool insert(UID_T id, V value) {
        if (id == kNoTreeId)
            return false;
        if ((m_size + 1) * 4 > m_slots.size() * 3)
            rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        for (size_t i = home(id);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.id == id) {
                slot.value = std::move(value);
                return true;
            }
            if (slot.id == kNoTreeId) {
                slot.id = id;
                slot.value = std::move(value);
                ++m_size;
                return true;
            }
        }
    }

    bool remove(UID_T id) {
        if (m_slots.empty() || id == kNoTreeId)
            return false;
        size_t i = home(id);
        while (m_slots[i].id != id) {
            if (m_slots[i].id == kNoTreeId)
                return false;
            i = (i + 1) & m_mask;
        }
        // Backward shift: later entries of the run move up into the gap unless their
        // home lies cyclically after the gap, so no probe run is ever cut short.
        for (size_t j = (i + 1) & m_mask;; j = (j + 1) & m_mask) {
            Slot& next = m_slots[j];
            if (next.id == kNoTreeId)
                break;
            const size_t h = home(next.id);
            if (((j - h) & m_mask) >= ((j - i) & m_mask)) {
                m_slots[i] = std::move(next);
                i = j;
            }
        }
        m_slots[i].id = kNoTreeId;
        m_slots[i].value = V();
        --m_size;
        if (m_slots.size() > 16 && m_size * 8 < m_slots.size())
            rehash(m_slots.size() / 2);
        return true;
    }

    void clear() {
        m_slots.clear();
        m_mask = 0;
        m_size = 0;
    }

    // Calls f(id, value) for every entry, in no particular order. f must not change the
    // table.
    template <typename F>
    void forEach(F&& f) const {
        for (const Slot& slot : m_slots) {
            if (slot.id != kNoTreeId)
                f(slot.id, slot.value);
        }
    }

private:
    struct Slot {
        UID_T id = kNoTreeId;
        V value = V();
    };
    static constexpr size_t kSlotsPerLine = 64 / sizeof(Slot) > 0 ? 64 / sizeof(Slot) : 1;

    // Fibonacci hashing: the high bits of the product spread consecutive ids apart.
    size_t home(UID_T id) const {
        return size_t((id * UINT64_C(0x9E3779B97F4A7C15)) >> m_shift) & m_mask;
    }

    void rehash(size_t capacity) {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(capacity, Slot());
        m_mask = capacity - 1;
        m_shift = 64;
        for (size_t c = capacity; c > 1; c >>= 1)
            --m_shift;
        m_size = 0;
        for (Slot& slot : old) {
            if (slot.id != kNoTreeId)
                insert(slot.id, std::move(slot.value));
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    unsigned m_shift = 64;
    size_t m_size = 0;
};
