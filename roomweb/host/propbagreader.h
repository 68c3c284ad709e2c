// Typed reads of a client property bag and the questions several objects ask of a
// user's bag. A reader lives for one expression or function on the GUI thread and reads
// the bag afresh on every call.
#pragma once

#include <QtGlobal>
#include <cstdint>

#include "client/propbag.h"
#include "kzbase/unk.h"
#include "roomweb/host/nameids.h"

class PropBagReader {
public:
    // Keeps a reference on `bag` (which may be null: every read then gives 0 or empty).
    explicit PropBagReader(IPropBagWrapper* bag) : m_bag(bag) {}

    bool has(const NAME_ID& id) const { return m_bag && m_bag->has(id) != 0; }
    // The bag's text (owned by the bag) or null.
    const wchar_t* getString(const NAME_ID& id) const {
        return m_bag ? m_bag->getString(id) : nullptr;
    }
    uint64_t getUInt64(const NAME_ID& id) const { return m_bag ? m_bag->getUInt64(id) : 0; }
    uint32_t getUInt32(const NAME_ID& id) const { return m_bag ? m_bag->getUInt32(id) : 0; }
    uint8_t getByte(const NAME_ID& id) const { return m_bag ? m_bag->getByte(id) : 0; }
    bool getBool(const NAME_ID& id) const { return m_bag && m_bag->getBool(id) != 0; }
    // The bag's bytes and their count, or null and 0.
    const uint8_t* getRaw(const NAME_ID& id, uint32_t& length) const;

    // floor((sqrt(16p + 1) - 1) / 2 + 1) of the points "dwUinfoJifen".
    qint64 userLevel() const;
    // Never null: an empty text when the field is absent.
    const wchar_t* nickname() const;
    const wchar_t* signature() const;
    bool isAnonymousUid() const;
    // Whether the bag's user may type or speak in the sub-channel the bag names
    // ("dwPid"); true when the channel service or the sub-channel is unknown, unless the
    // user's own ignore or disable flag says otherwise.
    bool isEnableTextInChannel() const;
    bool isEnableVoiceInChannel() const;
    // What a sub-channel's record says about typing and speaking in it.
    struct SubChannelRules {
        bool known = false;  // there is a record; without one everything is allowed
        bool allTextDisabled = false;
        bool guestTextDisabled = false;
        bool styled = false;  // "btStyle" is not 0
        bool guestVoice = false;
        // The rules of the record (null: unknown).
        static SubChannelRules of(IPropBagWrapper* subChannel);
        // Whether a user of `role` ("dwRole") may type or speak there, when its own ignore
        // and disable flags do not forbid it.
        bool allowText(int32_t role) const;
        bool allowVoice(int32_t role) const;
    };
    // The sub-channel's rules as the channel service gives them; unknown without either.
    static SubChannelRules subChannelRules(uint32_t sid);

private:
    const wchar_t* textOrEmpty(const NAME_ID& id) const;

    comptr<IPropBagWrapper> m_bag;
};
