/*
 * Scores how well a Latin keyword, read as pinyin, matches nicks made of Chinese characters and
 * Latin letters, and keeps the best few. PinyinSlots turns a nick into slots: one per character,
 * holding up to three syllable readings, and one per Latin run, holding a single fixed option. A
 * combination picks one option per slot and is numbered in mixed radix. PinyinKeyword splits the
 * keyword into syllable-prefix segments with PinyinTrie and caches bitmasks and a bound.
 * segmentWalk scores one combination, the two score functions take the best of up to
 * kMaxCombinations, and PinyinMatcher keeps the top scores with ties going to the earlier nick.
 */
#include "roomweb/channeltree/search/pinyinmatcher.h"

#include <algorithm>
#include <array>
#include <limits>

#include "roomweb/channeltree/search/pinyintables.h"

namespace {

constexpr int kLetters = 26;

// The syllables as views with their letter masks, made once.
struct Syllables {
    std::array<QStringView, kPinyinSyllableCount> texts;
    std::array<uint32_t, kPinyinSyllableCount> masks{};

    // Bit c-'a' of a mask marks the letter c in that syllable, so a syllable such as zhang sets
    // the bits of a, g, h, n and z; parseNick ORs these into its letter mask.
    Syllables() {
        for (int i = 0; i < kPinyinSyllableCount; ++i) {
            texts[size_t(i)] = QStringView(kPinyinSyllables[i]);
            if (i == 0)
                continue;  // the place holder is never an option
            for (QChar c : texts[size_t(i)])
                masks[size_t(i)] |= 1u << (c.unicode() - u'a');
        }
    }
    static const Syllables& instance() {
        static const Syllables syllables;
        return syllables;
    }
};

char16_t lowerLetter(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
}

// The product is formed in 64 bits and clamped to kSaturated, so the combination count of a long
// nick with several readings per character stops growing instead of wrapping round to a small
// number.
uint32_t saturatedProduct(uint32_t a, uint32_t b) {
    const uint64_t product = uint64_t(a) * b;
    return product >= PinyinSlots::kSaturated ? PinyinSlots::kSaturated : uint32_t(product);
}

}  // namespace

// parseNick extends a Latin run on class 1, ends it on class 3 and skips 0, 2 and 4 alike;
// PinyinKeyword marks a keyword holding class 3 or 0 as excluded.
int pinyinCharClass(char16_t unit) {
    if (unit >= kHanziFirst && unit <= kHanziLast)
        return 3;
    if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'))
        return 1;
    if (unit >= u'0' && unit <= u'9')
        return 0;
    if (unit == u' ')
        return 2;
    return 4;
}

// Each syllable walks from the root and adds a node for each letter not yet there, so syllables
// that start alike share nodes; a node's prefix is the text spelled from the root to it.
PinyinTrie::PinyinTrie(const std::vector<QString>& syllables) {
    m_nodes.emplace_back();
    for (const QString& syllable : syllables) {
        Node* node = &m_nodes.front();
        for (QChar c : syllable) {
            const int letter = c.unicode() - u'a';
            if (letter < 0 || letter >= kLetters)
                break;
            if (!node->children[letter]) {
                m_nodes.emplace_back();
                Node& child = m_nodes.back();
                child.prefix = node->prefix + c;
                child.parent = node;
                node->children[letter] = &child;
            }
            node = const_cast<Node*>(node->children[letter]);
        }
        node->end = true;
    }
}

const PinyinTrie& PinyinTrie::instance() {
    // Never destroyed: a search may still run while the process ends.
    static const PinyinTrie* const trie = [] {
        std::vector<QString> syllables;
        for (int i = 1; i < kPinyinSyllableCount; ++i)
            syllables.push_back(QString::fromUtf16(kPinyinSyllables[i]));
        return new PinyinTrie(syllables);
    }();
    return *trie;
}

// A run becomes one slot whose single option is kRunOption plus kRunCell times its index, which
// optionText maps back to its cell; with a count of 1 it leaves the combinations unchanged. A run
// that reached kRunCell letters, or one beyond kMaxRuns, is dropped, but length and mask are reset
// in every case.
void PinyinSlots::endRun() {
    if (m_runLength > 0 && m_runLength < kRunCell && m_runCount < kMaxRuns) {
        m_runs[m_runCount * kRunCell + m_runLength] = 0;
        Slot slot;
        slot.options[0] = uint16_t(kRunOption + kRunCell * m_runCount);
        slot.count = 1;
        m_slots.push_back(slot);
        m_letterMask |= m_runMask;
        m_initialMask |= 1u << (m_runs[m_runCount * kRunCell] - u'a');
        ++m_runCount;
    }
    m_runLength = 0;
    m_runMask = 0;
}

// Every field is reset first, so one PinyinSlots parses nick after nick; views that optionText and
// chooseTexts give into m_runs hold only until the next parse. A character with readings ends any
// open run, so run ab, such a character, then run cd gives three slots.
uint32_t PinyinSlots::parseNick(QStringView nick) {
    m_slots.clear();
    m_runCount = 0;
    m_runLength = 0;
    m_runMask = 0;
    m_letterMask = 0;
    m_initialMask = 0;
    m_combinations = 1;
    const Syllables& syllables = Syllables::instance();
    for (QChar c : nick) {
        const char16_t unit = c.unicode();
        switch (pinyinCharClass(unit)) {
            case 1:
                if (m_runLength < kRunCell && m_runCount < kMaxRuns) {
                    const char16_t letter = lowerLetter(unit);
                    // A 16th letter is only counted: the run is discarded at its end.
                    if (m_runLength < kRunCell - 1)
                        m_runs[m_runCount * kRunCell + m_runLength] = letter;
                    m_runMask |= 1u << (letter - u'a');
                    ++m_runLength;
                }
                break;
            case 3: {
                endRun();
                // An entry packs up to three syllable numbers of 10 bits each, lowest first;
                // reading stops at the first zero or out-of-range number, and a character with
                // none adds no slot although it has already ended the run.
                const uint32_t entry = kHanziPinyin[unit - kHanziFirst];
                if (entry == 0)
                    break;
                Slot slot;
                for (int i = 0; i < 3; ++i) {
                    const uint16_t number = uint16_t((entry >> (10 * i)) & 0x3FF);
                    if (number == 0 || number >= kPinyinSyllableCount)
                        break;
                    slot.options[slot.count++] = number;
                    m_letterMask |= syllables.masks[number];
                    m_initialMask |= 1u << (syllables.texts[number].front().unicode() - u'a');
                }
                if (slot.count == 0)
                    break;
                m_slots.push_back(slot);
                m_combinations = saturatedProduct(m_combinations, slot.count);
                break;
            }
            default:  // digits, spaces and the rest neither end nor split a run
                break;
        }
    }
    endRun();
    // Radices are set from the last slot back, each the product of the counts after it: counts 2,
    // 1, 3 give radices 3, 3, 1, so combination 4 picks options 1, 0 and 1.
    uint32_t radix = 1;
    for (auto it = m_slots.rbegin(); it != m_slots.rend(); ++it) {
        it->radix = radix;
        radix = saturatedProduct(radix, it->count);
    }
    return m_combinations;
}

// A run option is mapped back to its cell and read up to the zero or kRunCell units; an option
// naming a run this parse did not store gives an empty view.
QStringView PinyinSlots::optionText(uint16_t option) const {
    if (option < kRunOption)
        return Syllables::instance().texts[option];
    const int run = (option - kRunOption) / kRunCell;
    if (run >= m_runCount)
        return QStringView();
    const char16_t* cell = m_runs + run * kRunCell;
    int length = 0;
    while (length < kRunCell && cell[length])
        ++length;
    return QStringView(cell, length);
}

// The returned vector is reused by the next call, so a caller finishes with one combination before
// choosing another; the clamp keeps a saturated radix from indexing past a slot's options.
const std::vector<QStringView>& PinyinSlots::chooseTexts(uint32_t combination) {
    m_texts.resize(m_slots.size());
    uint32_t rest = combination;
    for (size_t k = 0; k < m_slots.size(); ++k) {
        const Slot& slot = m_slots[k];
        const uint32_t index = std::min<uint32_t>(rest / slot.radix, slot.count - 1u);
        rest %= slot.radix;
        m_texts[k] = optionText(slot.options[index]);
    }
    return m_texts;
}

// Greedy: the walk follows the trie as far as the letters allow without needing a syllable's end,
// so a segment may be only the start of a syllable. When the next letter has no child, the segment
// is cut and that letter is tried again from the root. An apostrophe always cuts, and one at the
// start or a doubled one gives an empty segment.
std::vector<QStringView> splitPinyinKeyword(QStringView keyword, const PinyinTrie& trie) {
    std::vector<QStringView> segments;
    const PinyinTrie::Node* root = trie.root();
    const PinyinTrie::Node* node = root;
    qsizetype start = 0;
    for (qsizetype i = 0; i < keyword.size();) {
        const char16_t unit = keyword[i].unicode();
        if (unit == u'\'') {
            segments.push_back(keyword.mid(start, i - start));
            node = root;
            start = ++i;
            continue;
        }
        const int letter = unit - u'a';
        const PinyinTrie::Node* child =
            letter >= 0 && letter < kLetters ? node->children[letter] : nullptr;
        if (child) {
            node = child;
            ++i;
        } else if (node == root) {
            // No syllable starts with this letter: it stands alone, so the walk moves on.
            segments.push_back(keyword.mid(i, 1));
            start = ++i;
        } else {
            segments.push_back(keyword.mid(start, i - start));
            start = i;
            node = root;
        }
    }
    if (start < keyword.size())
        segments.push_back(keyword.mid(start));
    return segments;
}

namespace {

// The segment score's walk over m slot texts, which answer starts(j, s), whether segment j
// is a prefix of slot s's text, and length(s), the length of slot s's text (at most 256
// counted). The texts and the kept slots are scored by this one walk, so both give the
// same numbers.
template <typename Starts, typename Length>
double segmentWalk(const std::vector<QStringView>& segments, size_t m, Starts&& starts,
                   Length&& length) {
    // The walk looks for n slots in a row whose texts begin with the segments in order; a later
    // segment found past a gap restarts it at the slot after segment 0's first match. Segments zh
    // and s on zhang, san give sum 2/5+1/3, first 1, score 40*0.733+40-1+2/2 = 69.33: an earlier
    // start and fuller syllables score higher.
    const size_t n = segments.size();
    if (n == 0 || n > m)
        return 0;
    size_t s = 0;
    size_t j = 0;
    size_t first = 0;     // the slot after the one that matched segment 0
    size_t previous = 0;  // the slot that matched the previous segment
    double sum = 0;
    while (j < n) {
        if (s >= m)
            return 0;
        if (!starts(j, s)) {
            ++s;
            continue;
        }
        if (j == 0) {
            first = s + 1;
        } else if (s != previous + 1) {
            sum = 0;
            j = 0;
            s = first;
            continue;
        }
        sum += double(segments[j].size()) / double(std::max<qsizetype>(length(s), 1));
        previous = s;
        ++j;
        ++s;
    }
    if (!(sum > 0))
        return 0;
    return 40.0 * sum + 40.0 - double(first) + double(n) / double(std::max<size_t>(m, 1));
}

}  // namespace

double pinyinSegmentScore(const std::vector<QStringView>& segments,
                          const std::vector<QStringView>& texts) {
    return segmentWalk(
        segments, texts.size(),
        [&](size_t j, size_t s) { return texts[s].left(256).startsWith(segments[j]); },
        [&](size_t s) { return texts[s].left(256).size(); });
}

// Used for nicks with Latin runs when no prefix matched. The keyword is looked for anywhere in the
// texts as if joined, across their boundaries, and a find at offset p scores 1e-12/(p+1), so
// earlier finds rank higher; keyword om in the run tom is found at p=1 and scores 5e-13.
double pinyinSubstringScore(QStringView keyword, const std::vector<QStringView>& texts) {
    // The texts are searched as if joined, without joining them.
    qsizetype joined = 0;
    for (QStringView t : texts)
        joined += t.size();
    if (keyword.size() > joined)
        return 0;
    size_t startText = 0;
    qsizetype startOffset = 0;
    for (qsizetype p = 0; p + keyword.size() <= joined; ++p) {
        while (startText < texts.size() && startOffset >= texts[startText].size()) {
            ++startText;
            startOffset = 0;
        }
        size_t t = startText;
        qsizetype o = startOffset;
        qsizetype k = 0;
        for (; k < keyword.size(); ++k, ++o) {
            while (t < texts.size() && o >= texts[t].size()) {
                ++t;
                o = 0;
            }
            if (t >= texts.size() || texts[t][o] != keyword[k])
                break;
        }
        if (k == keyword.size())
            return 1e-12 / double(std::max<qsizetype>(p + 1, 1));
        ++startOffset;
    }
    return 0;
}

// Letters are lower-cased, counted and masked, and apostrophes kept, while every other unit is
// dropped, so Zhang San becomes zhangsan. A digit or character anywhere marks the keyword
// excluded, which slotsScoreCeiling answers with minus infinity. m_whole holds the whole text as
// one segment.
PinyinKeyword::PinyinKeyword(QStringView keyword) {
    m_text.reserve(keyword.size());
    for (QChar c : keyword) {
        const int cls = pinyinCharClass(c.unicode());
        if (cls == 3 || cls == 0)
            m_excluded = true;
        const char16_t unit = lowerLetter(c.unicode());
        if (unit >= u'a' && unit <= u'z') {
            ++m_counts[unit - u'a'];
            m_mask |= 1u << (unit - u'a');
            m_text.append(QChar(unit));
        } else if (unit == u'\'') {
            m_text.append(QChar(unit));
        }
    }
    m_whole.push_back(QStringView(m_text));
}

// Split on first use and cached, so the trie walk is not repeated for each nick.
const std::vector<QStringView>& PinyinKeyword::pinyinSegments() const {
    if (!m_split) {
        m_segments = splitPinyinKeyword(QStringView(m_text));
        m_split = true;
    }
    return m_segments;
}

uint32_t PinyinKeyword::initials() const {
    uint32_t mask = 0;
    for (QStringView segment : pinyinSegments()) {
        if (!segment.isEmpty())
            mask |= 1u << (segment.front().unicode() - u'a');
    }
    return mask;
}

// Bit j of m_starts[number] tells that syllable number begins with segment j, for the first 32
// segments; both it and m_ceiling are computed once. The ceiling assumes each segment meets its
// shortest syllable and the walk starts at slot 0 (first = 1); a segment that begins no syllable
// makes it minus infinity.
const std::vector<uint32_t>& PinyinKeyword::syllableStarts() const {
    if (m_starts.empty()) {
        const std::vector<QStringView>& segments = pinyinSegments();
        const Syllables& syllables = Syllables::instance();
        m_starts.assign(kPinyinSyllableCount, 0);
        for (int number = 1; number < kPinyinSyllableCount; ++number) {
            for (size_t j = 0; j < std::min<size_t>(segments.size(), 32); ++j) {
                if (syllables.texts[size_t(number)].startsWith(segments[j]))
                    m_starts[size_t(number)] |= 1u << j;
            }
        }
        // The shortest syllable each segment begins, summed as pinyinSlotsScore sums
        // the shortest options it meets: no nick's slots offer a shorter one.
        double sum = 0;
        for (size_t j = 0; j < std::min<size_t>(segments.size(), 32); ++j) {
            int shortest = 0;
            for (int number = 1; number < kPinyinSyllableCount; ++number) {
                const int length = int(syllables.texts[size_t(number)].size());
                if ((m_starts[size_t(number)] >> j) & 1u)
                    shortest = shortest == 0 ? length : std::min(shortest, length);
            }
            if (shortest == 0) {
                sum = -std::numeric_limits<double>::infinity();
                break;
            }
            sum += double(segments[j].size()) / double(shortest);
        }
        m_ceiling = 40.0 * sum + 40.0 - 1.0;
    }
    return m_starts;
}

// Minus infinity means that no nick of this many slots can match, for example 3 segments against 2
// slots; plus infinity means that no bound is kept beyond 32 segments. Otherwise n/slotCount is
// added as the walk adds it.
double PinyinKeyword::slotsScoreCeiling(size_t slotCount) const {
    const size_t n = pinyinSegments().size();
    if (m_excluded || n == 0 || n > slotCount)
        return -std::numeric_limits<double>::infinity();
    if (n > 32)
        return std::numeric_limits<double>::infinity();
    syllableStarts();
    return m_ceiling + double(n) / double(slotCount);
}

// Counts the letters of the chosen texts, which hold only a to z, and fails if the keyword needs
// more of any one: keyword aa against the text ba fails, because only one a is there.
bool PinyinKeyword::lettersIn(const std::vector<QStringView>& texts) const {
    int have[kLetters] = {};
    for (QStringView t : texts) {
        for (QChar c : t)
            ++have[c.unicode() - u'a'];
    }
    for (int i = 0; i < kLetters; ++i) {
        if (have[i] < m_counts[i])
            return false;
    }
    return true;
}

// lettersWithin checks the union of every option's letters, a cheap test done before any
// combination is built. With runs, each combination up to kMaxCombinations gets the segment score,
// then the whole keyword as one segment, then the substring score if both gave 0; a combination
// whose segment score is below the best so far is skipped.
double pinyinNickScore(const PinyinKeyword& keyword, QStringView nick, PinyinSlots& parsed) {
    if (keyword.matchesNothing())
        return 0;
    const uint32_t combinations = parsed.parseNick(nick);
    // A letter of the keyword that no reading holds fails every combination.
    if (!keyword.lettersWithin(parsed.letterMask()))
        return 0;
    if (parsed.runCount() == 0)
        return pinyinSlotsScore(keyword, parsed.slotList(), combinations);
    double best = 0;
    const uint32_t tried = std::min<uint32_t>(combinations, PinyinSlots::kMaxCombinations);
    for (uint32_t i = 0; i < tried; ++i) {
        const std::vector<QStringView>& texts = parsed.chooseTexts(i);
        if (!keyword.lettersIn(texts))
            continue;
        const double f = pinyinSegmentScore(keyword.pinyinSegments(), texts);
        if (best > f)
            continue;
        best = f;
        if (parsed.runCount() > 0) {
            best = std::max(f, pinyinSegmentScore(keyword.whole(), texts));
            if (best == 0 && !keyword.text().isEmpty())
                best = pinyinSubstringScore(QStringView(keyword.text()), texts);
        }
    }
    return best;
}

// Without Latin runs the score is the best segment score over the combinations: a
// combination that lacks a letter of the keyword scores 0 there too, as the segments
// hold every letter of the keyword and match distinct slots.
double pinyinSlotsScore(const PinyinKeyword& keyword,
                        const std::vector<PinyinSlots::Slot>& nickSlots, uint32_t combinations,
                        double floor) {
    return pinyinSlotsScore(keyword, nickSlots.data(), nickSlots.size(), combinations, floor);
}

double pinyinSlotsScore(const PinyinKeyword& keyword, const PinyinSlots::Slot* nickSlots,
                        size_t slotCount, uint32_t combinations, double floor) {
    if (keyword.matchesNothing())
        return 0;
    const std::vector<QStringView>& segments = keyword.pinyinSegments();
    const size_t n = segments.size();
    const size_t m = slotCount;
    if (n == 0 || n > m)
        return 0;
    const Syllables& syllables = Syllables::instance();
    // Of up to 32 segments, those a slot's options could match, and the shortest option
    // each could match anywhere: no combination does better.
    const std::vector<uint32_t>& starts = keyword.syllableStarts();
    // chainEnds gains bit 0 at each slot and keeps bit j only where the slot could take segment j,
    // so bit n-1 at slot k means slots k-n+1..k could match every segment. With n=2, slot 0 taking
    // segment 0 and slot 1 taking segment 1, it goes 1, then 10b, so firstChain is 0.
    if (n <= 32) {
        // Whether some n slots in a row could match the segments: most nicks fail here,
        // before the lengths are looked at.
        uint32_t chainEnds = 0;  // bit j: segments 0..j could match the slots ending here
        size_t firstChain = m;   // the first slot from which all segments could match
        for (size_t k = 0; k < m && firstChain == m; ++k) {
            const PinyinSlots::Slot& slot = nickSlots[k];
            uint32_t could = 0;
            for (int o = 0; o < slot.count; ++o)
                could |= starts[slot.options[o]];
            chainEnds = ((chainEnds << 1) | 1u) & could;
            if ((chainEnds >> (n - 1)) & 1u)
                firstChain = k + 1 - n;
        }
        if (firstChain == m)
            return 0;
        // The shortest option per segment is taken over all slots, not only the chain, so the
        // bound can only be too high; most uses first = firstChain+1, the earliest start the walk
        // can have, and a nick that cannot beat floor scores 0 without any combination being
        // built.
        int shortest[32] = {};
        for (size_t k = 0; k < m; ++k) {
            const PinyinSlots::Slot& slot = nickSlots[k];
            for (int o = 0; o < slot.count; ++o) {
                const uint32_t bits = starts[slot.options[o]];
                const int length = int(syllables.texts[slot.options[o]].size());
                for (size_t j = 0; j < n; ++j) {
                    if ((bits >> j) & 1u)
                        shortest[j] = shortest[j] == 0 ? length : std::min(shortest[j], length);
                }
            }
        }
        // The most a chain from firstChain could score, summed as the walk sums.
        double sum = 0;
        for (size_t j = 0; j < n; ++j)
            sum += double(segments[j].size()) / double(std::max(shortest[j], 1));
        const double most =
            40.0 * sum + 40.0 - double(firstChain + 1) + double(n) / double(std::max<size_t>(m, 1));
        if (most <= floor)
            return 0;
    }
    uint16_t chosen[64];
    std::vector<uint16_t> longer;  // for nicks of more slots: one allocation per nick
    uint16_t* options = chosen;
    if (m > 64) {
        longer.resize(m);
        options = longer.data();
    }
    const auto starting = [&](size_t j, size_t s) {
        return j < 32 ? ((starts[options[s]] >> j) & 1u) != 0
                      : syllables.texts[options[s]].startsWith(segments[j]);
    };
    const auto length = [&](size_t s) { return syllables.texts[options[s]].size(); };
    double best = 0;
    const uint32_t tried = std::min<uint32_t>(combinations, PinyinSlots::kMaxCombinations);
    // Decoding skips the division where the index is 0 and otherwise matches chooseTexts, so both
    // number combinations alike; only the first kMaxCombinations are scored.
    for (uint32_t i = 0; i < tried; ++i) {
        // As chooseTexts chooses: the first slot varies slowest.
        uint32_t rest = i;
        for (size_t k = 0; k < m; ++k) {
            const PinyinSlots::Slot& slot = nickSlots[k];
            uint32_t index = 0;
            if (rest >= slot.radix) {
                index = std::min<uint32_t>(rest / slot.radix, slot.count - 1u);
                rest %= slot.radix;
            }
            options[k] = slot.options[index];
        }
        best = std::max(best, segmentWalk(segments, m, starting, length));
    }
    return best;
}

// The slot list is copied only for a nick without runs: run options point into work's run cells,
// which the next parse overwrites, so addParsed sends nicks with runs back to add, which parses
// the text again.
void PinyinNickParse::read(QStringView nick, PinyinSlots& work) {
    combinations = work.parseNick(nick);
    letters = work.letterMask();
    initials = work.initialMask();
    runs = work.runCount() > 0;
    if (runs)
        nickSlots.clear();
    else
        nickSlots = work.slotList();
}

void PinyinMatcher::add(QStringView nick, quint64 uid) {
    keep(pinyinNickScore(m_keyword, nick, m_slots), uid);
}

PinyinMatcher::PinyinMatcher(QStringView keyword) : m_keyword(keyword) {
    if (!m_keyword.matchesNothing())
        m_initials = m_keyword.initials();
}

// When the ceiling for this many slots cannot beat the lowest kept score, the nick scores 0
// without building any combination; keep(0) still counts it, so every nick gets its own order.
void PinyinMatcher::addParsed(QStringView nick, quint64 uid, const PinyinParseView& parse) {
    if (m_keyword.matchesNothing() || parse.runs) {
        add(nick, uid);
        return;
    }
    const double least = floor();
    if (m_keyword.slotsScoreCeiling(parse.slotCount) <= least)
        keep(0, uid);
    else
        keep(pinyinSlotsScore(m_keyword, parse.nickSlots, parse.slotCount, parse.combinations,
                              least),
             uid);
}

// Plus infinity when nothing may be kept, so every nick is pruned; -1 while places remain, so any
// positive score passes; otherwise the lowest kept score, found by a linear scan.
double PinyinMatcher::floor() const {
    if (m_most == 0)
        return std::numeric_limits<double>::infinity();
    if (m_kept.size() < m_most)
        return -1;
    double lowest = m_kept.front().score;
    for (const Match& match : m_kept)
        lowest = std::min(lowest, match.score);
    return lowest;
}

// A match of a score equal to the lowest kept comes after it: it is not kept.
void PinyinMatcher::keep(double score, quint64 uid) {
    // order counts every call, zero scores included, so it is the nick's arrival index. When all
    // places are taken, the one replaced is the lowest score, the latest arrival among equals:
    // with 5 and 3 kept, a new 3 is dropped and a 4 replaces the 3.
    const size_t order = m_added++;
    if (!(score > 0) || m_most == 0)
        return;
    if (m_kept.size() < m_most) {
        m_kept.push_back({score, uid, order});
        return;
    }
    auto lowest = m_kept.begin();
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->score < lowest->score || (it->score == lowest->score && it->order > lowest->order))
            lowest = it;
    }
    if (score > lowest->score)
        *lowest = {score, uid, order};
}

// Sorts m_kept in place, higher score first and earlier arrival on ties; a later keep works on
// this order.
const std::vector<PinyinMatcher::Match>& PinyinMatcher::bestFirst() {
    std::sort(m_kept.begin(), m_kept.end(), [](const Match& a, const Match& b) {
        return a.score != b.score ? a.score > b.score : a.order < b.order;
    });
    return m_kept;
}

// Each candidate is added once, in turn, so a match's order is its index in candidates; the
// matches are appended after whatever out already holds.
void matchPinyin(const std::vector<PinyinCandidate>& candidates, QStringView keyword,
                 std::vector<PinyinCandidate>& out) {
    PinyinMatcher matcher(keyword);
    if (matcher.matchesNothing())
        return;
    for (const PinyinCandidate& candidate : candidates)
        matcher.add(candidate.nick, candidate.uid);
    const std::vector<PinyinMatcher::Match>& matches = matcher.bestFirst();
    out.reserve(out.size() + matches.size());
    for (const PinyinMatcher::Match& match : matches)
        out.push_back(candidates[match.order]);
}
