#!/usr/bin/env python3
"""Writes pinyintables.cpp: the toneless Mandarin syllables and, for every character of
U+4E00..U+9FBF, up to three of its readings as numbers of those syllables.

The readings come from the Unicode Character Database's Unihan_Readings.txt (Debian's
unicode-data package installs it compressed). A character takes its kMandarin readings,
then those of kTGHZ2013, then those of kXHC1983, in the order each field lists them;
kHanyuPinyin is read only when none of the three has a reading. Tone marks are stripped
and u with diaeresis is written v; readings seen before, and readings that are not one of
the syllables below, are dropped; the first three remain.

    pinyintables.py [--unihan FILE] [--check] OUTPUT

With --check the table is generated in memory and compared with OUTPUT: exit status 0
when they are the same, 1 when they differ, 77 when the Unihan file is missing.
"""

import argparse
import bz2
import os
import sys
import unicodedata

UNIHAN = "/usr/share/unicode/Unihan_Readings.txt.bz2"
FIRST, LAST = 0x4E00, 0x9FBF
MAX_READINGS = 3

# Index 0 holds a place, so that 0 in the packed table means "no reading".
SYLLABLES = ["place holder"] + """
a ai an ang ao ba bai ban bang bao bei ben beng bi bian biao bie bin bing bo bu ca cai can
cang cao ce cen ceng cha chai chan chang chao che chen cheng chi chong chou chu chua chuai
chuan chuang chui chun chuo ci cong cou cu cuan cui cun cuo da dai dan dang dao de dei den
deng di dia dian diao die ding diu dong dou du duan dui dun duo e en eng er fa fan fang fei
fen feng fiao fo fou fu ga gai gan gang gao ge gei gen geng gong gou gu gua guai guan guang
gui gun guo ha hai han hang hao he hei hen heng hong hou hu hua huai huan huang hui hun huo
i ji jia jian jiang jiao jie jin jing jiong jiu ju juan jue jun ka kai kan kang kao ke ken
keng kong kou ku kua kuai kuan kuang kui kun kuo la lai lan lang lao le lei leng li lia lian
liang liao lie lin ling liu lo long lou lu luan lue lun luo lv lve ma mai man mang mao me mei
men meng mi mian miao mie min ming miu mo mou mu na nai nan nang nao ne nei nen neng ni nian
niang niao nie nin ning niu nong nou nu nuan nue nun nuo nv nve o ou pa pai pan pang pao pei
pen peng pi pian piao pie pin ping po pou pu qi qia qian qiang qiao qie qin qing qiong qiu qu
quan que qun ran rang rao re ren reng ri rong rou ru rua ruan rui run ruo sa sai san sang sao
se sen seng sha shai shan shang shao she shei shen sheng shi shou shu shua shuai shuan shuang
shui shun shuo si song sou su suan sui sun suo ta tai tan tang tao te tei teng ti tian tiao
tie ting tong tou tu tuan tui tun tuo u v wa wai wan wang wei wen weng wo wu xi xia xian xiang
xiao xie xin xing xiong xiu xu xuan xue xun ya yan yang yao ye yi yin ying yo yong you yu yuan
yue yun za zai zan zang zao ze zei zen zeng zha zhai zhan zhang zhao zhe zhei zhen zheng zhi
zhong zhou zhu zhua zhuai zhuan zhuang zhui zhun zhuo zi zong zou zu zuan zui zun zuo
""".split()
NUMBERS = {s: i for i, s in enumerate(SYLLABLES) if i > 0}

# The four tone marks, as combining characters after decomposition.
TONE_MARKS = {"\u0300", "\u0301", "\u0304", "\u030C"}
DIAERESIS = "\u0308"
FIELDS = ("kMandarin", "kTGHZ2013", "kXHC1983")


def toneless(reading):
    """The reading without tone marks, u with diaeresis as v; None when anything other
    than the letters a to z remains."""
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch in TONE_MARKS:
            continue
        if ch == DIAERESIS and out and out[-1] == "u":
            out[-1] = "v"
            continue
        if not "a" <= ch <= "z":
            return None
        out.append(ch)
    return "".join(out)


def field_readings(field, value):
    """The readings of one field's value, in order."""
    readings = []
    for entry in value.split():
        if field == "kMandarin":
            readings.append(entry)
        elif field == "kHanyuPinyin":
            readings.extend(entry.rpartition(":")[2].split(","))
        else:  # kTGHZ2013, kXHC1983: locations, a colon, one reading
            readings.append(entry.rpartition(":")[2])
    return readings


def read_unihan(path):
    """Field values per code point of the range: {code: {field: value}}."""
    wanted = set(FIELDS) | {"kHanyuPinyin"}
    values = {}
    with bz2.open(path, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t", 2)
            cp = int(code[2:], 16)
            if FIRST <= cp <= LAST and field in wanted:
                values.setdefault(cp, {})[field] = value
    return values


def packed_entry(fields):
    readings = []
    for field in FIELDS:
        readings += field_readings(field, fields.get(field, ""))
    if not readings:
        readings = field_readings("kHanyuPinyin", fields.get("kHanyuPinyin", ""))
    numbers = []
    for reading in readings:
        number = NUMBERS.get(toneless(reading))
        if number and number not in numbers:
            numbers.append(number)
    entry = 0
    for i, number in enumerate(numbers[:MAX_READINGS]):
        entry |= number << (10 * i)
    return entry


def generate(path):
    values = read_unihan(path)
    entries = [packed_entry(values.get(cp, {})) for cp in range(FIRST, LAST + 1)]
    out = [
        "// Generated by pinyintables.py from Unihan_Readings.txt of the Unicode Character",
        "// Database 15.0.0 (Debian's unicode-data); do not edit. The readings table is",
        "// derived from that data file and modified (selected, toneless, numbered); it is",
        "// covered by the Unicode licence in UNICODE-LICENSE.txt beside this file.",
        '#include "roomweb/channeltree/search/pinyintables.h"',
        "",
        "// clang-format off",
        "const char16_t* const kPinyinSyllables[kPinyinSyllableCount] = {",
    ]
    for i in range(0, len(SYLLABLES), 8):
        out.append("    " + " ".join('u"%s",' % s for s in SYLLABLES[i:i + 8]))
    out.append("};")
    out.append("")
    out.append("const uint32_t kHanziPinyin[kHanziCount] = {")
    for i in range(0, len(entries), 8):
        out.append("    " + " ".join("0x%08x," % e for e in entries[i:i + 8]))
    out.append("};")
    out.append("// clang-format on")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unihan", default=UNIHAN)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("output")
    args = parser.parse_args()
    assert len(SYLLABLES) == 417 and SYLLABLES[1:] == sorted(set(SYLLABLES[1:]))
    if not os.path.exists(args.unihan):
        print("%s is missing: scripts/deps.sh installs unicode-data" % args.unihan)
        return 77 if args.check else 1
    text = generate(args.unihan)
    if args.check:
        with open(args.output, encoding="utf-8") as f:
            same = f.read() == text
        print("%s %s the table generated from %s" %
              (args.output, "matches" if same else "differs from", args.unihan))
        return 0 if same else 1
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
