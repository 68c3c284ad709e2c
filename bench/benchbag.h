// A client property bag owned by a benchmark: references are not counted, and a bag kind
// answers its fields from its own members, without lookups by name (number and text); the
// rest of the bag's interface answers nothing.
#pragma once

#include <cstdint>

#include "client/propbag.h"

namespace bench {

class BenchBag : public IPropBagWrapper {
public:
    unsigned long AddRef() override { return 1; }
    unsigned long Release() override { return 1; }
    bool QueryInterface(const char* const&, void**) override { return false; }
    int has(const NAME_ID& id) override {
        uint64_t value = 0;
        return text(id) != nullptr || number(id, value);
    }
    const wchar_t* getString(const NAME_ID& id) override { return text(id); }
    uint64_t getUInt64(const NAME_ID& id) override {
        uint64_t value = 0;
        number(id, value);
        return value;
    }
    uint32_t getUInt32(const NAME_ID& id) override { return uint32_t(getUInt64(id)); }
    uint8_t getByte(const NAME_ID& id) override { return uint8_t(getUInt64(id)); }
    int getBool(const NAME_ID& id) override { return getUInt64(id) != 0; }
    const uint8_t* getRaw(const NAME_ID&, uint32_t& length) override {
        length = 0;
        return nullptr;
    }
    int isChanged(const NAME_ID&) override { return 0; }
    int hasSideValue(const NAME_ID&) override { return 0; }
    uint32_t getSideValue(const NAME_ID&) override { return 0; }
    void setSideValue(const NAME_ID&, uint32_t) override {}
    const wchar_t* getTextByKey(const wchar_t*) override { return nullptr; }
    void setTextByKey(const wchar_t*, const wchar_t*) override {}

protected:
    virtual ~BenchBag() = default;
    // The field's value into `value`; true when the bag holds the field.
    virtual bool number(const NAME_ID& id, uint64_t& value) const = 0;
    // The text field, or null.
    virtual const wchar_t* text(const NAME_ID& id) const = 0;
};

}  // namespace bench
