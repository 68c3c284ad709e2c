// The pinyin matcher: its tables, the slots of a nick, the keyword's split, the exact
// scores, and what matchPinyin hands back.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <random>
#include <vector>

#include "roomweb/channeltree/search/pinyinmatcher.h"
#include "roomweb/channeltree/search/pinyintables.h"
#include "tests/support/qtprint.h"

namespace {

// Decodes a character's readings from its packed table entry: up to three 10-bit syllable numbers,
// lowest field first, each an index into kPinyinSyllables. A zero field is skipped, since index 0
// holds the placeholder text. The character must lie at or above kHanziFirst and within the table.
QStringList readingsOf(QChar hanzi) {
    QStringList out;
    const uint32_t entry = kHanziPinyin[hanzi.unicode() - kHanziFirst];
    for (int i = 0; i < 3; ++i) {
        if (const uint32_t number = (entry >> (10 * i)) & 0x3FF)
            out << QString::fromUtf16(kPinyinSyllables[number]);
    }
    return out;
}

// Turns the views into a QStringList so that the expectations can compare and print them.
QStringList texts(const std::vector<QStringView>& views) {
    QStringList out;
    for (QStringView v : views)
        out << v.toString();
    return out;
}

// Each call gets a fresh PinyinSlots, so no parse state carries over from one case to the next.
double scoreOf(const QString& nick, const QString& keyword) {
    PinyinSlots parsed;
    return pinyinNickScore(PinyinKeyword(keyword), nick, parsed);
}

TEST(PinyinTables, HoldTheSyllablesInOrderAndTheReadingsMostCommonFirst) {
    EXPECT_EQ(QString::fromUtf16(kPinyinSyllables[0]), "place holder");
    EXPECT_EQ(QString::fromUtf16(kPinyinSyllables[1]), "a");
    EXPECT_EQ(QString::fromUtf16(kPinyinSyllables[416]), "zuo");
    // Starts at 2 so that the placeholder at 0 takes no part in the order check; from entry 1
    // onward each syllable must sort strictly after the one before it.
    for (int i = 2; i < kPinyinSyllableCount; ++i)
        EXPECT_LT(QString::fromUtf16(kPinyinSyllables[i - 1]),
                  QString::fromUtf16(kPinyinSyllables[i]));

    const struct {
        const char16_t* hanzi;
        QStringList readings;
    } cases[] = {
        {u"中", {"zhong"}},          {u"一", {"yi"}},
        {u"张", {"zhang"}},          {u"行", {"xing", "hang", "heng"}},
        {u"长", {"zhang", "chang"}}, {u"的", {"de", "di"}},
        {u"乐", {"le", "yue"}},      {u"大", {"da", "dai"}},
    };
    // The expected lists also fix the order of the readings, so 行 must give xing before hang and
    // heng.
    for (const auto& c : cases)
        EXPECT_EQ(readingsOf(QChar(c.hanzi[0])), c.readings)
            << QString::fromUtf16(c.hanzi).toStdString();
}

TEST(PinyinMatcher, ClassesUnits) {
    const struct {
        char16_t unit;
        int cls;
    } cases[] = {
        {0x4E00, 3}, {0x9FBF, 3}, {0x4DFF, 4}, {0x9FC0, 4}, {u'a', 1},   {u'Z', 1},
        {u'0', 0},   {u'9', 0},   {u' ', 2},   {0x3000, 4}, {0xFF41, 4}, {0xD800, 4},
        {u'\'', 4},  {u'`', 4},   {u'{', 4},   {u'@', 4},   {u'[', 4},   {0, 4},
    };
    // By these cases, class 3 is exactly 0x4E00 to 0x9FBF, class 1 is ASCII letters of either
    // case, class 0 is ASCII digits and class 2 is only the ASCII space. The ideographic space,
    // full-width letters, surrogates, the punctuation next to the letter ranges and NUL all fall
    // to 4.
    for (const auto& c : cases)
        EXPECT_EQ(pinyinCharClass(c.unit), c.cls) << std::hex << int(c.unit);
}

TEST(PinyinMatcher, ReadsANickAsSlotsOfReadingsAndLatinRuns) {
    const struct {
        QString nick;
        QStringList firstTexts;  // combination 0
        uint32_t combinations;
        int runs;
    } cases[] = {
        {"张三", {"zhang", "san"}, 1, 0},
        {"行长", {"xing", "zhang"}, 6, 0},
        {"a-bc张", {"abc", "zhang"}, 1, 1},
        // Digits, spaces and other units neither end nor split a run.
        {"ab 12cd", {"abcd"}, 1, 1},
        {"AB张cd", {"ab", "zhang", "cd"}, 1, 2},
        // 15 letters make a run; 16 or more are dropped whole.
        {"abcdefghijklmno张", {"abcdefghijklmno", "zhang"}, 1, 1},
        {"abcdefghijklmnop张", {"zhang"}, 1, 0},
        {"abcdefghijklmnopqrstuvwxyz", {}, 1, 0},
        // Units without a slot: none at all, a character without a reading, surrogates.
        {"", {}, 1, 0},
        {QString(QChar(0x9FBF)), {}, 1, 0},
        {QString::fromUtf16(u"\xD800x\xDC00"), {"x"}, 1, 1},
        {QString::fromUtf16(u"\xFFE7\xFF41"), {}, 1, 0},
    };
    for (const auto& c : cases) {
        PinyinSlots parsed;
        // The count is the product of each slot's reading count, with a Latin run counting once:
        // 行长 gives 3 × 2 = 6. Letters are folded to lower case, so AB becomes ab.
        EXPECT_EQ(parsed.parseNick(c.nick), c.combinations) << c.nick.toStdString();
        EXPECT_EQ(texts(parsed.chooseTexts(0)), c.firstTexts) << c.nick.toStdString();
        EXPECT_EQ(parsed.runCount(), c.runs) << c.nick.toStdString();
        // Each run takes 16 units whatever its length, so the one-letter run abc and the 15-letter
        // run both use 16.
        EXPECT_EQ(parsed.runUnitsUsed(), 16 * c.runs) << c.nick.toStdString();
    }
}

TEST(PinyinMatcher, ChoosesCombinationsFirstSlotSlowest) {
    PinyinSlots parsed;
    ASSERT_EQ(parsed.parseNick(u"行长"), 6u);
    const QStringList expected[] = {
        {"xing", "zhang"}, {"xing", "chang"}, {"hang", "zhang"},
        {"hang", "chang"}, {"heng", "zhang"}, {"heng", "chang"},
    };
    // Combination i is a mixed-radix number with the last slot fastest: for 行长, i = 2 × (reading
    // of 行) + (reading of 长), so i = 3 picks hang and chang.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(texts(parsed.chooseTexts(i)), expected[i]) << i;
}

TEST(PinyinMatcher, SaturatesTheCombinationsOfALongPolyphoneNick) {
    // 3^40 combinations: the count and every radix stop at 17, and the first 16 decode as
    // exactly as without the bound.
    PinyinSlots parsed;
    EXPECT_EQ(parsed.parseNick(QString(40, QChar(0x884C))), 17u);
    EXPECT_EQ(parsed.slotCount(), 40);
    // A slot's radix is the product of the reading counts after it, capped at 17: slot 39 has 1,
    // slot 38 has 3, slot 37 has 9, and slot 36 would reach 27, so it and every slot before it
    // hold 17.
    EXPECT_EQ(parsed.slot(0).radix, 17u);
    EXPECT_EQ(parsed.slot(37).radix, 9u);
    EXPECT_EQ(parsed.slot(39).radix, 1u);
    const std::vector<QStringView>& fifteenth = parsed.chooseTexts(15);
    EXPECT_EQ(fifteenth[37].toString(), "hang");  // 15 = 1 x 9 + 2 x 3
    EXPECT_EQ(fifteenth[38].toString(), "heng");
    EXPECT_EQ(fifteenth[39].toString(), "xing");
    EXPECT_EQ(fifteenth[0].toString(), "xing");
    // xing covers slot 0 wholly for 40, starting at slot 0 adds 39, and one matched slot out of 40
    // adds 1/40.
    EXPECT_DOUBLE_EQ(scoreOf(QString(40, QChar(0x884C)), "xing"), 40.0 + 39.0 + 1.0 / 40);
}

TEST(PinyinMatcher, SplitsTheKeywordGreedily) {
    const struct {
        QString keyword;
        QStringList segments;
    } cases[] = {
        {"xian", {"xian"}},
        {"changan", {"chang", "an"}},
        {"zs", {"z", "s"}},
        {"zhangsan", {"zhang", "san"}},
        {"zhang'san", {"zhang", "san"}},
        {"'a''", {"", "a", ""}},
        {"", {}},
    };
    // The split takes the longest syllable it can at each point: changan becomes chang + an rather
    // than chan + gan, and xian stays whole rather than xi + an.
    for (const auto& c : cases)
        EXPECT_EQ(texts(splitPinyinKeyword(c.keyword)), c.segments) << c.keyword.toStdString();

    // A letter that starts no syllable stands alone, so that the split moves on.
    const PinyinTrie small({"a", "ab"});
    // With only a and ab known, x and y start nothing and become one-letter segments, while ab
    // wins over a at both of its places.
    EXPECT_EQ(texts(splitPinyinKeyword(u"xabyab", small)), QStringList({"x", "ab", "y", "ab"}));
}

TEST(PinyinMatcher, ScoresANickByItsBestCombination) {
    const struct {
        QString nick;
        QString keyword;
        double score;
    } cases[] = {
        {"张三", "zhangsan", 120},
        {"张三", "zhang'san", 120},
        {"张三", "ZhangSan", 120},
        {"张三", "zs", 40 * (1.0 / 5 + 1.0 / 3) + 40 - 1 + 1},
        {"张大", "zhang", 79.5},
        {"张大", "zhangda", 120},
        {"张", "zhang", 80},
        // The second reading: the first fails the letter test.
        {"长", "chang", 80},
        {"行", "hang", 80},
        {"行", "heng", 80},
        // An earlier start scores more; segments must match consecutive slots, found
        // again from the slot after the last start.
        {"三张三", "zhangsan", 80 + 40 - 2 + 2.0 / 3},
        {"张李张三", "zhangsan", 80 + 40 - 3 + 2.0 / 4},
        {"张李三", "zhangsan", 0},
        // Segments a and b fail; the whole keyword is a prefix of the run "abc".
        {"a-bc张", "ab", 40 * 2.0 / 3 + 40 - 1 + 1.0 / 2},
        {"ab 12cd", "abcd", 80},
        {"abcdefghijklmno张", "abc", 40 * 3.0 / 15 + 40 - 1 + 1.0 / 2},
        {"abcdefghijklmnop张", "abc", 0},
        // Only the joined texts hold the keyword: the smallest of scores.
        {"bc张", "cz", 1e-12 / 2},
        // Without a Latin run no substring counts.
        {"张三", "angs", 0},
        // Keywords that match nothing.
        {"张三", "张", 0},
        {"张三", "zh1", 0},
        {"张三", "!!", 0},
        {"ab", "'", 0},
        {"张三", "", 0},
        {"", "zhang", 0},
    };
    // Every expected value here above zero, apart from the 1e-12 case, follows one formula. It is
    // 40 times the sum of each segment's length over the text it matches, plus 39 less the first
    // matched slot, plus matched slots over all slots. For 张三 and zs: 40 × (1/5 + 1/3) + 39 + 2/2.
    for (const auto& c : cases)
        EXPECT_NEAR(scoreOf(c.nick, c.keyword), c.score, 1e-9)
            << c.nick.toStdString() << " / " << c.keyword.toStdString();
    // A tolerance of 1e-9 cannot tell 1e-12/2 from zero, so this line checks that bc张 really
    // matches cz.
    EXPECT_GT(scoreOf("bc张", "cz"), 0.0);
}

// 行行长 has 3 × 3 × 2 = 18 combinations. henghangchang is 2 × 6 + 1 × 2 + 1 = 15, inside the limit,
// and scores 120 + 39 + 3/3.
TEST(PinyinMatcher, TriesOnlyTheFirstSixteenCombinations) {
    // 行行长 has 18 combinations; heng heng comes only at 16 and 17.
    EXPECT_NEAR(scoreOf("行行长", "henghangchang"), 160, 1e-9);  // combination 15
    EXPECT_EQ(scoreOf("行行长", "henghengchang"), 0.0);
}

TEST(PinyinMatcher, AppendsMatchesBestFirstWithTheirWholeUids) {
    const std::vector<PinyinCandidate> candidates = {
        {"张大", 0x100000001ull}, {"中三", 2}, {"李四", 3}, {"张", 4}, {"张大", 5},
    };
    std::vector<PinyinCandidate> out = {{"kept", 9}};
    // matchPinyin appends after what out already holds, so the kept entry stays first. Matches
    // follow by descending score, and equal scores keep the candidates' order.
    matchPinyin(candidates, u"zhang", out);
    // 中三 and 李四 drop out, leaving the kept entry and three matches.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].uid, 9u);
    EXPECT_EQ(out[1].uid, 4u);  // 80
    EXPECT_EQ(out[1].nick, "张");
    EXPECT_EQ(out[2].uid, 0x100000001ull);  // 79.5, in the candidates' order
    EXPECT_EQ(out[3].uid, 5u);

    out.clear();
    // Only 张三 has zhang followed by a reading that begins with s.
    matchPinyin({{"张三", 1}, {"中三", 2}}, u"zhangs", out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].uid, 1u);

    // A hanzi, a digit or punctuation as the keyword matches no candidate and appends nothing.
    for (const char16_t* nothing : {u"张", u"2", u"!!"}) {
        out.clear();
        matchPinyin(candidates, nothing, out);
        EXPECT_TRUE(out.empty());
    }
}

// The score of a nick's combinations' texts, tried one by one.
double scoreByTexts(const PinyinKeyword& keyword, const QString& nick) {
    PinyinSlots parsed;
    const uint32_t combinations = parsed.parseNick(nick);
    // A keyword that matches nothing, or one holding a letter outside the nick's letter mask,
    // scores 0 before any combination is decoded.
    if (keyword.matchesNothing() || !keyword.lettersWithin(parsed.letterMask()))
        return 0;
    double best = 0;
    // Only the first 16 combinations are tried, the same limit the matcher keeps in the test
    // above.
    for (uint32_t i = 0; i < std::min<uint32_t>(combinations, 16); ++i) {
        const std::vector<QStringView>& texts = parsed.chooseTexts(i);
        // Combinations whose texts lack some keyword letter are not scored at all.
        if (keyword.lettersIn(texts))
            best = std::max(best, pinyinSegmentScore(keyword.pinyinSegments(), texts));
    }
    return best;
}

// Chinese nicks of 1 to 12 characters, one character in three with several readings.
std::vector<QString> chineseNicks(size_t count) {
    std::vector<char16_t> single, several;
    for (int i = 0; i < kHanziCount; ++i) {
        if (const uint32_t entry = kHanziPinyin[i])
            ((entry >> 10) ? several : single).push_back(char16_t(kHanziFirst + i));
    }
    // The fixed seed makes the 3000 nicks the same on every run, so a failing nick can be
    // reproduced.
    std::mt19937 random(121);
    std::vector<QString> nicks;
    for (size_t n = 0; n < count; ++n) {
        QString nick;
        // Lengths run from 1 to 12, and each character has one chance in three of coming from the
        // several-readings list.
        for (size_t i = 0, length = 1 + random() % 12; i < length; ++i) {
            const std::vector<char16_t>& from = random() % 3 == 0 ? several : single;
            nick += QChar(from[random() % from.size()]);
        }
        nicks.push_back(nick);
    }
    return nicks;
}

// The keystrokes cover prefixes of a typed name, initials, apostrophe splits, repeated syllables
// and a keyword of apostrophes only.
const char16_t* const kKeystrokes[] = {u"z",    u"zh",     u"zha",        u"zhang", u"zhangs",
                                       u"zs",   u"xian",   u"x'ian",      u"a",     u"hang",
                                       u"zhzh", u"yi'''e", u"changzhang", u"''"};

TEST(PinyinMatcher, ScoresNicksWithoutLatinRunsFromTheirSlotsAsFromTheirTexts) {
    const std::vector<QString> nicks = chineseNicks(3000);
    PinyinSlots parsed;
    int matched = 0;
    for (const char16_t* text : kKeystrokes) {
        const PinyinKeyword keyword(QStringView{text});
        for (const QString& nick : nicks) {
            const double expected = scoreByTexts(keyword, nick);
            ASSERT_EQ(pinyinNickScore(keyword, nick, parsed), expected)
                << nick.toStdString() << " / " << QString::fromUtf16(text).toStdString();
            PinyinNickParse kept;
            kept.read(nick, parsed);
            // A parse stored apart from the work slots must give the same score. The bar passed
            // sits just under the expected score, or at -1 when nothing matches, and the result
            // must still equal the expected score.
            ASSERT_EQ(pinyinSlotsScore(keyword, kept.nickSlots, kept.combinations,
                                       expected > 0 ? expected - 1e-6 : -1),
                      expected);
            matched += expected > 0 ? 1 : 0;
        }
    }
    // Keeps the check from passing emptily: more than 1000 of the 14 × 3000 pairs must match.
    EXPECT_GT(matched, 1000);
}

TEST(PinyinMatcher, KeepsTheBestFewAsTheyComeAmongAll) {
    const std::vector<QString> nicks = chineseNicks(3000);
    PinyinSlots work;
    std::vector<PinyinNickParse> parses(nicks.size());
    for (size_t i = 0; i < nicks.size(); ++i)
        parses[i].read(nicks[i], work);
    for (const char16_t* text : kKeystrokes) {
        PinyinMatcher all(QStringView{text});
        PinyinMatcher few(QStringView{text});
        // keepBest(6) makes few hold only its best six as the nicks arrive; with the stored parses
        // it must agree in uid and score, in order, with the first six of the unbounded matcher.
        few.keepBest(6);
        for (size_t i = 0; i < nicks.size(); ++i) {
            all.add(nicks[i], i);
            few.add(nicks[i], i, parses[i]);
        }
        std::vector<PinyinMatcher::Match> best = all.bestFirst();
        // Cuts the full list to at most six entries so it can be compared with what few kept.
        best.resize(std::min<size_t>(best.size(), 6));
        const std::vector<PinyinMatcher::Match>& kept = few.bestFirst();
        ASSERT_EQ(kept.size(), best.size()) << QString::fromUtf16(text).toStdString();
        for (size_t i = 0; i < best.size(); ++i) {
            EXPECT_EQ(kept[i].uid, best[i].uid);
            EXPECT_EQ(kept[i].score, best[i].score);
        }
    }
}

}  // namespace
