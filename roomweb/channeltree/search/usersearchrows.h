// What the local user search keeps of each row of the client's user table between
// searches: the member's uid, its nick's half-width form and the client's own text where
// that differs, which ASCII units the nick holds with case folded, and its pinyin parse.
// A row is read again only when the client's uid or nick for it differs from what was
// kept. The rows are one flat array and their texts and slots two shared buffers, so
// that a pass over a large channel reads memory in order and few cache lines per member.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "roomweb/channeltree/search/pinyinmatcher.h"

class UserSearchRows {
public:
    // Offsets and lengths are 32-bit: the buffers hold at most twice the members' nicks
    // (twice again where the client's text differs), far below 4G units, as the client
    // runs as a 32-bit process.
    struct Row {
        quint64 uid = 0;
        uint64_t units = 0;      // unitBits of the nick
        uint32_t text = 0;       // offset of the nick's half-width form in the text buffer
        uint32_t length = 0;     // its units; the client's text follows it where they differ
        uint32_t firstSlot = 0;  // offset of the nick's pinyin slots in the slot buffer
        uint32_t slotCount = 0;
        uint32_t letters = 0;  // as PinyinNickParse
        uint32_t initials = 0;
        uint8_t combinations = 1;
        bool runs = false;
        bool raw = false;     // the client's text differs from the half-width form
        bool absent = false;  // the table gave no record at this row
        quint64 number = 0;   // the public number, where the search keeps it
    };

    UserSearchRows();

    // Keeps `count` rows: those past it are dropped, new ones hold uid 0 with an empty
    // nick. Texts and slots no row uses any more are let go of here, never during a pass.
    void resize(size_t count);

    // The row `index` (< the count kept) as of the member `uid` with the client's nick `text`
    // (null for none), read again unless it is that already. Inline: it runs for every
    // member of every search.
    Row& refresh(size_t index, quint64 uid, const wchar_t* text) {
        Row& row = m_rows[index];
        row.absent = false;
        if (row.uid == uid && text) {
            // Most texts are of units below U+10000 only, each kept as it is.
            const char16_t* kept = m_text.data() + row.text + (row.raw ? row.length : 0);
            const size_t length = row.length;
            size_t i = 0;
            while (i < length && uint32_t(text[i]) == kept[i])
                ++i;
            if (i == length && text[i] == 0)
                return row;
        }
        return refreshFrom(row, uid, text);
    }

    // The row `index` (< the count kept) as last read.
    Row& row(size_t index) { return m_rows[index]; }
    size_t size() const { return m_rows.size(); }

    QStringView nick(const Row& row) const {
        return QStringView(m_text.data() + row.text, qsizetype(row.length));
    }
    PinyinParseView parse(const Row& row) const {
        return {
            row.letters,  row.initials, row.combinations, row.runs, m_slots.data() + row.firstSlot,
            row.slotCount};
    }

    // A set of the units of the text that are ASCII once their case is folded, as a
    // case-insensitive comparison folds them: a text that holds another once folded has
    // no fewer bits.
    static uint64_t unitBits(QStringView text);

private:
    Row& refreshFrom(Row& row, quint64 uid, const wchar_t* text);
    void read(Row& row, quint64 uid, const wchar_t* text);
    void compact();
    // The units a row holds in the text buffer.
    static size_t textUnits(const Row& row) { return size_t(row.length) * (row.raw ? 2 : 1); }

    std::vector<Row> m_rows;
    std::vector<char16_t> m_text;
    std::vector<PinyinSlots::Slot> m_slots;
    // Units and slots of the buffers that belong to no row.
    size_t m_deadText = 0;
    size_t m_deadSlots = 0;
    // Working space of reading a nick, kept between rows.
    QString m_wide;
    PinyinSlots m_work;
    PinyinNickParse m_parse;
};
