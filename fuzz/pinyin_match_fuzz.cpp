// The pinyin matcher over a keyword and nicks of any UTF-16 units (unpaired surrogates,
// U+FFE7, long Latin runs, long polyphone nicks), each normalised as the search does.
// Input: a length byte of the keyword in units, the keyword, then nicks separated by the
// unit U+000A, all UTF-16LE.
// Promises: every score is finite and not negative; a keyword with a Chinese character
// or a digit scores nothing; a nick's slots are at most its units, its combinations
// at most 17 and its runs at most 16 in the 256-unit buffer; matchPinyin hands back
// exactly the candidates of positive score, each with its own uid, best first; the best
// three kept from the nicks' parses are its first three with their scores.
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "fuzz/support/fuzzing.h"
#include "roomweb/channeltree/search/pinyinmatcher.h"
#include "roomweb/core/lumoutils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string keywordBytes = in.bytes(size_t(in.byte()) * 2);
    const std::string nickBytes = in.rest();
    const QString keyword = lumoutils::toHalfWidth(fuzz::utf16Text(
        reinterpret_cast<const uint8_t*>(keywordBytes.data()), keywordBytes.size()));
    const QStringList nicks =
        fuzz::utf16Text(reinterpret_cast<const uint8_t*>(nickBytes.data()), nickBytes.size())
            .split(QChar(u'\n'));

    const PinyinKeyword key(keyword);
    bool excluded = false;
    for (QChar c : keyword)
        excluded |= pinyinCharClass(c.unicode()) == 3 || pinyinCharClass(c.unicode()) == 0;
    FUZZ_CHECK(key.matchesNothing() == excluded, "the keyword's exclusion");

    std::vector<PinyinCandidate> candidates;
    std::vector<double> scores;
    PinyinSlots parsed;
    for (const QString& raw : nicks) {
        const QString nick = lumoutils::toHalfWidth(raw);
        const uint32_t combinations = parsed.parseNick(nick);
        FUZZ_CHECK(combinations >= 1 && combinations <= 17, "combinations " << combinations);
        FUZZ_CHECK(parsed.slotCount() <= nick.size(), "more slots than units");
        FUZZ_CHECK(parsed.runCount() <= 16 && parsed.runUnitsUsed() <= 256, "runs");
        const double score = pinyinNickScore(key, nick, parsed);
        FUZZ_CHECK(std::isfinite(score) && score >= 0, "score " << score);
        FUZZ_CHECK(!excluded || score == 0, "an excluded keyword scored " << score);
        candidates.push_back({nick, (uint64_t(1) << 40) + candidates.size()});
        scores.push_back(score);
    }

    std::vector<PinyinCandidate> out;
    matchPinyin(candidates, keyword, out);
    size_t positive = 0;
    for (double s : scores)
        positive += s > 0 ? 1 : 0;
    FUZZ_CHECK(out.size() == positive, out.size() << " matches of " << positive);
    double previous = INFINITY;
    for (const PinyinCandidate& match : out) {
        const size_t index = size_t(match.uid - (uint64_t(1) << 40));
        FUZZ_CHECK(index < candidates.size() && candidates[index].nick == match.nick,
                   "a match names no candidate");
        FUZZ_CHECK(scores[index] > 0 && scores[index] <= previous, "matches out of order");
        previous = scores[index];
    }

    // Keeping the best few from the kept parses passes over nicks unscored, never
    // changing which are kept or their scores.
    PinyinMatcher few(keyword);
    few.keepBest(3);
    PinyinNickParse parse;
    for (size_t i = 0; i < candidates.size(); ++i) {
        parse.read(candidates[i].nick, parsed);
        few.add(candidates[i].nick, i, parse);
    }
    const std::vector<PinyinMatcher::Match>& kept = few.bestFirst();
    FUZZ_CHECK(kept.size() == std::min<size_t>(out.size(), 3), kept.size() << " kept");
    for (size_t i = 0; i < kept.size(); ++i) {
        FUZZ_CHECK(
            candidates[kept[i].uid].uid == out[i].uid && kept[i].score == scores[kept[i].uid],
            "kept " << i << " differs");
    }
    return 0;
}
