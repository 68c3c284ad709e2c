#include "roomweb/channeltree/search/usersearchrows.h"

#include "roomweb/core/lumoutils.h"

namespace {

// The client's text into `out`, whose storage is reused: no allocation per member.
void assignWide(QString& out, const wchar_t* text) {
    out.resize(0);
    for (; text && *text; ++text) {
        const uint32_t unit = uint32_t(*text);
        if (unit <= 0xFFFF) {
            out.append(QChar(ushort(unit)));
        } else if (unit <= 0x10FFFF) {  // only where wchar_t holds whole code points
            out.append(QChar(QChar::highSurrogate(unit)));
            out.append(QChar(QChar::lowSurrogate(unit)));
        } else {
            out.append(QChar(QChar::ReplacementCharacter));
        }
    }
}

// Whether assignWide makes `stored` of the client's text: all the row keeps is made from
// that, so a text that reads the same needs nothing read again.
bool sameText(const char16_t* stored, size_t length, const wchar_t* text) {
    size_t i = 0;
    for (; *text; ++text) {
        const uint32_t unit = uint32_t(*text);
        if (unit <= 0xFFFF) {
            if (i >= length || stored[i] != unit)
                return false;
            ++i;
        } else if (unit <= 0x10FFFF) {
            if (i + 2 > length || stored[i] != QChar::highSurrogate(unit) ||
                stored[i + 1] != QChar::lowSurrogate(unit))
                return false;
            i += 2;
        } else {
            if (i >= length || stored[i] != QChar::ReplacementCharacter)
                return false;
            ++i;
        }
    }
    return i == length;
}

// The bit of an ASCII unit, its case folded: one of its own for each letter and digit,
// the rest sharing.
int unitBit(uint32_t folded) {
    if (folded >= u'a' && folded <= u'z')
        return int(folded - u'a');
    if (folded >= u'0' && folded <= u'9')
        return 26 + int(folded - u'0');
    return 36 + int(folded % 28);
}

}  // namespace

UserSearchRows::UserSearchRows() {
    // Offset 0 is the empty text of new rows; nick() never views a null buffer.
    m_text.push_back(0);
}

uint64_t UserSearchRows::unitBits(QStringView text) {
    uint64_t bits = 0;
    for (QChar c : text) {
        const uint32_t folded = QChar::toCaseFolded(uint32_t(c.unicode()));
        if (folded < 0x80)
            bits |= uint64_t(1) << unitBit(folded);
    }
    return bits;
}

void UserSearchRows::resize(size_t count) {
    for (size_t i = count; i < m_rows.size(); ++i) {
        m_deadText += textUnits(m_rows[i]);
        m_deadSlots += m_rows[i].slotCount;
    }
    m_rows.resize(count);
    if (m_deadText > 4096 + m_text.size() / 2 || m_deadSlots > 4096 + m_slots.size() / 2)
        compact();
}

UserSearchRows::Row& UserSearchRows::refreshFrom(Row& row, quint64 uid, const wchar_t* text) {
    text = text ? text : L"";
    const char16_t* kept = m_text.data() + row.text + (row.raw ? row.length : 0);
    if (row.uid != uid || !sameText(kept, row.length, text))
        read(row, uid, text);
    return row;
}

void UserSearchRows::read(Row& row, quint64 uid, const wchar_t* text) {
    m_deadText += textUnits(row);
    m_deadSlots += row.slotCount;
    assignWide(m_wide, text);
    const QString nick = lumoutils::toHalfWidth(m_wide);
    const auto append = [this](const QString& units) {
        m_text.insert(m_text.end(), units.utf16(), units.utf16() + units.size());
    };
    row.uid = uid;
    row.text = uint32_t(m_text.size());
    row.length = uint32_t(nick.size());
    append(nick);
    row.raw = nick != m_wide;
    if (row.raw)
        append(m_wide);
    row.units = unitBits(nick);
    m_parse.read(nick, m_work);
    row.letters = m_parse.letters;
    row.initials = m_parse.initials;
    row.combinations = uint8_t(m_parse.combinations);
    row.runs = m_parse.runs;
    row.firstSlot = uint32_t(m_slots.size());
    row.slotCount = uint32_t(m_parse.nickSlots.size());
    m_slots.insert(m_slots.end(), m_parse.nickSlots.begin(), m_parse.nickSlots.end());
}

void UserSearchRows::compact() {
    std::vector<char16_t> text;
    text.reserve(m_text.size() - m_deadText);
    text.push_back(0);
    std::vector<PinyinSlots::Slot> keptSlots;
    keptSlots.reserve(m_slots.size() - m_deadSlots);
    for (Row& row : m_rows) {
        const auto units = m_text.begin() + row.text;
        row.text = uint32_t(text.size());
        text.insert(text.end(), units, units + textUnits(row));
        const auto first = m_slots.begin() + row.firstSlot;
        row.firstSlot = uint32_t(keptSlots.size());
        keptSlots.insert(keptSlots.end(), first, first + row.slotCount);
    }
    m_text.swap(text);
    m_slots.swap(keptSlots);
    m_deadText = 0;
    m_deadSlots = 0;
}
