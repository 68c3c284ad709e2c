// Finds members by the pinyin of their nicks: the keyword "zhangsan", "zs" or
// "zhang'san" finds the nick 张三. Each candidate nick is read as slots, one per Chinese
// character (its one to three readings) and one per run of Latin letters; the keyword is
// scored against at most 16 combinations of the slots' readings, the best one counting.
//
// Pure computation over static tables (pinyintables.h); the trie is built once. Any
// thread, though the search calls it on the GUI thread only.
#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// A nick to match and its member, already normalised (full-width forms and the
// ideographic space to ASCII); also the record of a match.
struct PinyinCandidate {
    QString nick;
    quint64 uid = 0;
};

// 3 for U+4E00..U+9FBF, 1 for a..z and A..Z, 0 for 0..9, 2 for the space, 4 otherwise.
int pinyinCharClass(char16_t unit);

// A letter trie over syllables, by default the 416 syllables of kPinyinSyllables.
class PinyinTrie {
public:
    struct Node {
        QString prefix;
        const Node* children[26] = {};
        const Node* parent = nullptr;
        bool end = false;  // a whole syllable ends here
    };

    // Over the given syllables, each of the letters a..z only.
    explicit PinyinTrie(const std::vector<QString>& syllables);
    // The trie of kPinyinSyllables, built on first use and kept for the life of the
    // process.
    static const PinyinTrie& instance();

    const Node* root() const { return &m_nodes.front(); }

private:
    std::deque<Node> m_nodes;  // stable addresses for the child pointers
};

// The reading slots of one nick. Latin runs live in one buffer of 16 cells of 16 units;
// at most 16 runs of at most 15 letters take part. The combination count and the radices
// saturate at 17: no more than 16 combinations are ever tried.
class PinyinSlots {
public:
    static constexpr int kMaxRuns = 16;
    static constexpr int kRunCell = 16;
    static constexpr int kMaxCombinations = 16;
    static constexpr uint32_t kSaturated = kMaxCombinations + 1;
    // An option of a slot: a syllable number, or kRunOption + kRunCell * run number.
    static constexpr uint16_t kRunOption = 417;

    struct Slot {
        uint16_t options[3] = {};
        uint8_t count = 0;
        uint32_t radix = 1;  // the product of the option counts of all later slots
    };

    // Reads the nick's slots, replacing what was read before; returns the number of
    // combinations (1 without a Chinese slot, at most 17).
    uint32_t parseNick(QStringView nick);

    int slotCount() const { return int(m_slots.size()); }
    const Slot& slot(int index) const { return m_slots[size_t(index)]; }
    const std::vector<Slot>& slotList() const { return m_slots; }
    uint32_t combinations() const { return m_combinations; }
    int runCount() const { return m_runCount; }
    // Units of the run buffer in use: 16 per run.
    int runUnitsUsed() const { return m_runCount * kRunCell; }
    // Bit i set when the letter 'a' + i occurs in some option of some slot.
    uint32_t letterMask() const { return m_letterMask; }
    // Bit i set when some option of some slot begins with the letter 'a' + i.
    uint32_t initialMask() const { return m_initialMask; }
    QStringView optionText(uint16_t option) const;
    // The chosen text of every slot for combination `combination` (< combinations()),
    // the first slot varying slowest: slotCount() entries, valid until the next call.
    const std::vector<QStringView>& chooseTexts(uint32_t combination);

private:
    void endRun();

    std::vector<Slot> m_slots;
    char16_t m_runs[kMaxRuns * kRunCell] = {};
    int m_runCount = 0;
    int m_runLength = 0;  // letters of the current run, counted up to 16
    uint32_t m_runMask = 0;
    uint32_t m_letterMask = 0;
    uint32_t m_initialMask = 0;
    uint32_t m_combinations = 1;
    // Kept between calls: nothing is allocated per combination once a nick of as many
    // slots was seen.
    std::vector<QStringView> m_texts;
};

// Splits a normalised keyword (letters a..z and apostrophes) greedily into pinyin
// segments: a segment grows while its letters begin some syllable; an apostrophe ends a
// segment (an empty one too). The segments view `keyword`.
std::vector<QStringView> splitPinyinKeyword(QStringView keyword,
                                            const PinyinTrie& trie = PinyinTrie::instance());

// 40 x (matched share of the slots' texts) + 40 - (first matched slot, from 1) + n / m,
// for n segments matching n consecutive slots of m, each a prefix of its slot's text;
// 0 when they do not.
double pinyinSegmentScore(const std::vector<QStringView>& segments,
                          const std::vector<QStringView>& texts);

// 1e-12 / (p + 1) when the keyword occurs at p in the texts joined, else 0.
double pinyinSubstringScore(QStringView keyword, const std::vector<QStringView>& texts);

// A keyword as the matcher reads it: letters a..z (lower-cased) and apostrophes only,
// with its letter counts and its two segment lists (the whole text; its pinyin split,
// made on first need).
class PinyinKeyword {
public:
    explicit PinyinKeyword(QStringView keyword);

    // A keyword with a Chinese character or a digit matches no nick.
    bool matchesNothing() const { return m_excluded; }
    const QString& text() const { return m_text; }
    const std::vector<QStringView>& whole() const { return m_whole; }
    const std::vector<QStringView>& pinyinSegments() const;
    // Whether the texts hold every letter of the keyword as often as it does; a letter
    // outside `mask` (a set of letters, bit i for 'a' + i) never is.
    bool lettersIn(const std::vector<QStringView>& texts) const;
    bool lettersWithin(uint32_t mask) const { return (m_mask & ~mask) == 0; }
    // The first letters of the non-empty pinyin segments (bit i for 'a' + i): a nick
    // without Latin runs matches only where each begins some option of its slots.
    uint32_t initials() const;
    // For each syllable number, the segments of pinyinSegments() that are prefixes of the
    // syllable: bit j for segment j (of the first 32); made on first need.
    const std::vector<uint32_t>& syllableStarts() const;
    // No less than pinyinSlotsScore gives any nick of `slotCount` slots: -infinity when
    // none can match, +infinity past 32 segments; made from the shortest syllable each
    // segment begins, so that a nick is passed over before its slots are read.
    double slotsScoreCeiling(size_t slotCount) const;

private:
    bool m_excluded = false;
    QString m_text;
    int m_counts[26] = {};
    uint32_t m_mask = 0;
    std::vector<QStringView> m_whole;
    mutable std::vector<QStringView> m_segments;
    mutable bool m_split = false;
    mutable std::vector<uint32_t> m_starts;
    mutable double m_ceiling = 0;  // 40 x the segments' best shares + 39; made with m_starts
};

// The best score of the nick over its first 16 combinations; 0 when it does not match.
// `parsed` is working space, its content replaced.
double pinyinNickScore(const PinyinKeyword& keyword, QStringView nick, PinyinSlots& parsed);

// The score of a nick without Latin runs from its slots, as parseNick read them with
// their combination count: the same as pinyinNickScore, found without texts. A nick that
// cannot score above `floor` may be answered 0 without its combinations being tried.
double pinyinSlotsScore(const PinyinKeyword& keyword, const PinyinSlots::Slot* nickSlots,
                        size_t slotCount, uint32_t combinations, double floor = -1);
double pinyinSlotsScore(const PinyinKeyword& keyword,
                        const std::vector<PinyinSlots::Slot>& nickSlots, uint32_t combinations,
                        double floor = -1);

// A nick's kept parse where its slots are held elsewhere (PinyinNickParse, or a store of
// many nicks' slots): valid while they are.
struct PinyinParseView {
    uint32_t letters = 0;
    uint32_t initials = 0;
    uint32_t combinations = 1;
    bool runs = false;
    const PinyinSlots::Slot* nickSlots = nullptr;
    size_t slotCount = 0;
};

// What the matcher keeps of a nick between keywords: the letters its readings hold and,
// for a nick without Latin runs, its slots (a nick with runs is parsed again when
// scored).
struct PinyinNickParse {
    uint32_t letters = 0;
    uint32_t initials = 0;
    uint32_t combinations = 1;
    bool runs = false;
    std::vector<PinyinSlots::Slot> nickSlots;

    // Reads the nick (normalised as candidates are), `work` being working space.
    void read(QStringView nick, PinyinSlots& work);
    PinyinParseView view() const {
        return {letters, initials, combinations, runs, nickSlots.data(), nickSlots.size()};
    }
};

// The nicks that match one keyword, given one by one and kept with their scores.
class PinyinMatcher {
public:
    struct Match {
        double score;
        quint64 uid;
        size_t order;  // how many nicks were added before this one
    };

    explicit PinyinMatcher(QStringView keyword);

    bool matchesNothing() const { return m_keyword.matchesNothing(); }
    // Scores the nick (normalised as candidates are) and keeps it when it matches.
    void add(QStringView nick, quint64 uid);
    // The same for a nick read before: one without runs is scored from its slots.
    void add(QStringView nick, quint64 uid, const PinyinParseView& parse) {
        // Most nicks lack a letter of the keyword or, without runs, the first letter of a
        // segment among the first letters of their options: passed over here unread, yet
        // counted as added.
        if (m_keyword.lettersWithin(parse.letters) &&
            (parse.runs || (m_initials & ~parse.initials) == 0))
            addParsed(nick, uid, parse);
        else
            ++m_added;
    }
    void add(QStringView nick, quint64 uid, const PinyinNickParse& parse) {
        add(nick, uid, parse.view());
    }
    // Keeps only the best `count` matches (by score, then the order added), so that a nick
    // that cannot come among them is not scored in full.
    void keepBest(size_t count) { m_most = count; }
    // The matches kept, best first; matches of equal score in the order added.
    const std::vector<Match>& bestFirst();

private:
    void addParsed(QStringView nick, quint64 uid, const PinyinParseView& parse);
    void keep(double score, quint64 uid);
    // The score a match must pass to be kept: -1 while there is room.
    double floor() const;

    PinyinKeyword m_keyword;
    uint32_t m_initials = 0;  // of m_keyword, read once
    PinyinSlots m_slots;
    std::vector<Match> m_kept;
    size_t m_added = 0;
    size_t m_most = SIZE_MAX;
};

// Appends to `out` the candidates that match the keyword by pinyin, best first; a
// keyword with a Chinese character or a digit matches nothing.
void matchPinyin(const std::vector<PinyinCandidate>& candidates, QStringView keyword,
                 std::vector<PinyinCandidate>& out);
