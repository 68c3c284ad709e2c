// The client's property bags: records whose fields are addressed by NAME_ID.
#pragma once

#include <cstdint>

#include "kzbase/nameid.h"
#include "kzbase/unk.h"

// A read-only bag (a user, a channel or a sub-channel). Texts and raw bytes belong to
// the bag and live as long as it does.
class IPropBagWrapper : public IUnk {
public:
    virtual int has(const NAME_ID& id) = 0;                   // slot 4
    virtual const wchar_t* getString(const NAME_ID& id) = 0;  // slot 5
    virtual uint64_t getUInt64(const NAME_ID& id) = 0;        // slot 6
    virtual uint32_t getUInt32(const NAME_ID& id) = 0;        // slot 7
    KZ_UNUSED_SLOT(8)
    virtual uint8_t getByte(const NAME_ID& id) = 0;                          // slot 9
    virtual int getBool(const NAME_ID& id) = 0;                              // slot 10
    virtual const uint8_t* getRaw(const NAME_ID& id, uint32_t& length) = 0;  // slot 11
    KZ_UNUSED_SLOT(12)
    KZ_UNUSED_SLOT(13)
    KZ_UNUSED_SLOT(14)
    KZ_UNUSED_SLOT(15)
    KZ_UNUSED_SLOT(16)
    // Side values: numbers the client keeps beside a record's fields, under a field's id
    // but apart from the field itself.
    virtual int hasSideValue(const NAME_ID& id) = 0;  // slot 17
    KZ_UNUSED_SLOT(18)
    KZ_UNUSED_SLOT(19)
    virtual uint32_t getSideValue(const NAME_ID& id) = 0;  // slot 20
    KZ_UNUSED_SLOT(21)
    KZ_UNUSED_SLOT(22)
    KZ_UNUSED_SLOT(23)
    KZ_UNUSED_SLOT(24)
    KZ_UNUSED_SLOT(25)
    KZ_UNUSED_SLOT(26)
    virtual void setSideValue(const NAME_ID& id, uint32_t value) = 0;  // slot 27
    // Non-zero when this bag, as it came with an update, marks the field as changed.
    // (The slot of this operation is not known; it is kept after the known ones.)
    virtual int isChanged(const NAME_ID& id) = 0;
    // The text kept under a key of its own (the own user's bag of the common service:
    // "customHeadPhotoURL"), owned by the bag; null when there is none. (Slot not known,
    // as above.)
    virtual const wchar_t* getTextByKey(const wchar_t* key) = 0;
    // Changes the text under a key of the bag ("nick" of the own user's bag); the change
    // reaches the client once committed (IMyInfoWritter). (Slot not known, as above.)
    virtual void setTextByKey(const wchar_t* key, const wchar_t* value) = 0;

protected:
    ~IPropBagWrapper() = default;
};
KZ_INTERFACE_ID(IPropBagWrapper)

// A bag being filled with settings, keyed by text.
class IPropBagWriter : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    virtual void setText(const wchar_t* key, const wchar_t* value) = 0;  // slot 6

protected:
    ~IPropBagWriter() = default;
};
KZ_INTERFACE_ID(IPropBagWriter)

// The settings-bag component ("com.lumo.propbagset").
class IPropBagSetWrapper : public IUnk {
public:
    KZ_UNUSED_SLOT(4)
    KZ_UNUSED_SLOT(5)
    KZ_UNUSED_SLOT(6)
    KZ_UNUSED_SLOT(7)
    KZ_UNUSED_SLOT(8)
    // slot 9: a new empty bag to fill.
    virtual void newBag(comptr<IPropBagWriter>& out) = 0;

protected:
    ~IPropBagSetWrapper() = default;
};
KZ_INTERFACE_ID(IPropBagSetWrapper)

// Asked of the own user's bag: sends the bag's changed texts to the client's servers.
class IMyInfoWritter : public IUnk {
public:
    virtual void commit() = 0;  // slot 4

protected:
    ~IMyInfoWritter() = default;
};
KZ_INTERFACE_ID(IMyInfoWritter)
