/*
 * Tests the brix packet layer. PackBuffer grows in fixed blocks whose count is kept process-wide.
 * Pack writes little-endian integers and uint16-length-prefixed strings at the buffer's end, and
 * Unpack reads the same layout back from a byte range. unmarshalContainer reads a uint32 count,
 * then that many elements. The failure rules are pinned down here. An oversized request either
 * throws PackError or makes a try-variant return false, without taking blocks or writing. A short
 * read throws UnpackError naming the failing call and leaves that call's bytes unread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "roomweb/core/brixpack.h"

namespace {

// Keeps embedded zero bytes, so buffer contents can be compared as strings.
std::string bytes(const brix::PackBuffer& b) {
    return std::string(b.data(), b.size());
}

TEST(PackBuffer, GrowsInBlocksAndCountsThem) {
    // The block count is shared by every buffer in the process, so the test measures changes from
    // this starting value.
    const uint32_t before = brix::PackBuffer::blocksInUse();
    {
        brix::PackBuffer b;
        b.append("x", 1);
        EXPECT_EQ(b.capacityBlocks(), 1u);
        EXPECT_EQ(brix::PackBuffer::blocksInUse(), before + 1);
        // 1 byte plus 16384 makes 16385, one more than a block holds, so a second block is taken.
        std::string block(16384, 'y');
        b.append(block.data(), block.size());
        EXPECT_EQ(b.capacityBlocks(), 2u);
        EXPECT_EQ(b.size(), 16385u);
        EXPECT_EQ(brix::PackBuffer::blocksInUse(), before + 2);
        EXPECT_GE(brix::PackBuffer::blocksPeak(), before + 2);
        EXPECT_EQ(b.data()[0], 'x');
        // release returns every block and empties the buffer. The buffer stays usable: the next
        // append takes a fresh block, which the destructor gives back.
        b.release();
        EXPECT_EQ(b.size(), 0u);
        EXPECT_EQ(b.capacityBlocks(), 0u);
        EXPECT_EQ(brix::PackBuffer::blocksInUse(), before);
        b.append("z", 1);
    }
    EXPECT_EQ(brix::PackBuffer::blocksInUse(), before) << "the destructor gives its blocks back";
}

TEST(PackBuffer, EmptyAppendChangesNothing) {
    brix::PackBuffer b;
    // A null pointer with length zero succeeds without taking a block.
    EXPECT_TRUE(b.tryAppend(nullptr, 0));
    EXPECT_EQ(b.capacityBlocks(), 0u);
}

TEST(PackBuffer, ReplaceOverwritesCutsOrAppends) {
    struct Case {
        const char* name;
        size_t pos;
        std::string with;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"inside", 1, "XY", "aXYde"},
        {"reaching the end", 3, "XY", "abcXY"},
        {"past the end", 4, "XYZ", "abcdXYZ"},
        {"at the end", 5, "XY", "abcdeXY"},
        {"beyond the end", 9, "XY", "abcdeXY"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brix::PackBuffer b;
        b.append("abcde", 5);
        // Bytes from pos onward are overwritten, and any that reach past the end extend the
        // buffer. On "abcde", pos 3 with "XY" gives "abcXY" at the same size. A pos past the size,
        // such as 9, appends at the end with no gap.
        EXPECT_TRUE(b.tryReplace(c.pos, c.with.data(), c.with.size()));
        EXPECT_EQ(bytes(b), c.expected);
    }
}

TEST(PackBuffer, ResizeFillsOrShrinks) {
    brix::PackBuffer b;
    b.append("ab", 2);
    EXPECT_TRUE(b.tryResize(4, '.'));
    EXPECT_EQ(bytes(b), "ab..");
    b.resize(1);
    EXPECT_EQ(bytes(b), "a");
    // Growing through resize without a fill byte adds zero bytes.
    b.resize(3);
    EXPECT_EQ(bytes(b), std::string("a\0\0", 3));
}

TEST(PackBuffer, BeyondOneGibibyteFailsWithoutAllocating) {
    brix::PackBuffer b;
    // 65536 blocks of 16384 bytes is exactly 1 GiB, so one more byte is over the limit.
    const size_t tooBig = size_t(65536) * 16384 + 1;
    const uint32_t before = brix::PackBuffer::blocksInUse();
    // The try form answers false and takes no blocks. The throwing forms below leave the buffer at
    // its one byte.
    EXPECT_FALSE(b.tryResize(tooBig, 0));
    EXPECT_EQ(brix::PackBuffer::blocksInUse(), before);
    try {
        b.resize(tooBig);
        FAIL() << "no exception";
    } catch (const brix::PackError& e) {
        EXPECT_STREQ(e.what(), "resize buffer overflow");
    }
    char byte = 0;
    b.append(&byte, 1);
    EXPECT_THROW(b.replace(0, &byte, tooBig), brix::PackError);
    try {
        b.append(&byte, tooBig);
        FAIL() << "no exception";
    } catch (const brix::PacketError& e) {
        EXPECT_STREQ(e.what(), "append buffer overflow");
    }
    try {
        b.replace(0, &byte, tooBig);
    } catch (const brix::PackError& e) {
        EXPECT_STREQ(e.what(), "replace buffer overflow");
    }
    EXPECT_EQ(b.size(), 1u);
}

TEST(Pack, WritesLittleEndianValuesAndStrings) {
    brix::PackBuffer b;
    b.append("H", 1);
    // A Pack on a non-empty buffer starts at its end. offset() is 1 after "H", and size() and
    // data() cover only what this Pack wrote.
    brix::Pack p(b);
    p.push_uint16(0x0102).push_uint32(0x03040506u).push_varstr(std::string("ab"));
    p << uint8_t(7) << uint64_t(0x1122334455667788ull);
    EXPECT_EQ(p.offset(), 1u);
    // The count is 2 + 4 + (2 + 2) + 1 + 8 = 19 bytes.
    EXPECT_EQ(p.size(), 19u);
    EXPECT_EQ(std::string(p.data(), p.size()), std::string("\x02\x01\x06\x05\x04\x03\x02\x00"
                                                           "ab\x07\x88\x77\x66\x55\x44\x33\x22\x11",
                                                           19));
    // Position 0 is the packet's first byte, which is buffer byte 1. The low byte comes first, so
    // 0xBEEF is stored as EF BE.
    p.replace_uint16(0, 0xBEEF);
    EXPECT_EQ(std::string(p.data(), 2), "\xEF\xBE");
    EXPECT_EQ(b.data()[0], 'H') << "positions count from the packet's start";
}

TEST(Pack, VarstrLimitIs65535Bytes) {
    brix::PackBuffer b;
    brix::Pack p(b);
    std::string max(65535, 'm');
    // The length prefix is a uint16. 65535 writes it as FF FF, and the total is 2 + 65535 = 65537
    // bytes.
    p.push_varstr(max);
    EXPECT_EQ(b.size(), 65537u);
    EXPECT_EQ(static_cast<unsigned char>(b.data()[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(b.data()[1]), 0xFF);
    std::string tooBig(65536, 'm');
    try {
        // 65536 does not fit the prefix, so the call throws before anything is written, prefix
        // included.
        p.push_varstr(tooBig);
        FAIL() << "no exception";
    } catch (const brix::PackError& e) {
        EXPECT_STREQ(e.what(), "push_varstr: varstr too big");
    }
    EXPECT_EQ(b.size(), 65537u) << "nothing written";
}

// Values that reach past the end of a block make the buffer grow first; every byte
// lands where it belongs.
TEST(Pack, ValuesAndStringsAcrossABlockBoundary) {
    // clang-format off
    const struct {
        const char* name;
        std::function<void(brix::Pack&)> push;
        std::string expected;
    } cases[] = {
        {"uint16", [](brix::Pack& p) { p.push_uint16(0x0102); }, std::string("\x02\x01", 2)},
        {"uint32", [](brix::Pack& p) { p.push_uint32(0x01020304u); }, "\x04\x03\x02\x01"},
        {"uint64", [](brix::Pack& p) { p.push_uint64(0x0102030405060708ull); },
         "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {"varstr", [](brix::Pack& p) { p.push_varstr(std::string("xyz")); },
         std::string("\x03\x00xyz", 5)},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        brix::PackBuffer b;
        brix::Pack p(b);
        // Leaving one free byte in the first block makes every value in the table straddle the
        // block boundary.
        const std::string fill(brix::PackBuffer::kBlockSize - 1, 'f');
        p.push(fill.data(), fill.size());
        ASSERT_EQ(b.capacityBlocks(), 1u);
        c.push(p);
        EXPECT_EQ(b.capacityBlocks(), 2u);
        EXPECT_EQ(bytes(b), fill + c.expected);
    }
}

TEST(Pack, FailedVarstrWritesNothing) {
    brix::PackBuffer b;
    brix::Pack p(b);
    p.push_uint8(1);
    try {
        // The append of the body fails, and the prefix is not left behind either.
        p.push_varstr(nullptr, 3);
        FAIL() << "no exception";
    } catch (const brix::PackError& e) {
        EXPECT_STREQ(e.what(), "append buffer overflow");
    }
    EXPECT_EQ(bytes(b), "\x01");
    // Null data of length zero writes only the zero prefix.
    p.push_varstr(nullptr, 0);
    EXPECT_EQ(bytes(b), std::string("\x01\x00\x00", 3));
}

TEST(Unpack, ReadsBackWhatPackWrote) {
    brix::PackBuffer b;
    brix::Pack p(b);
    p.push_uint16(65535).push_uint32(7).push_varstr(std::string("hello")).push_uint64(1ull << 40);
    p.push_uint8(0xAB).push_uint64(0x8877665544332211ull);
    brix::Unpack u(b.data(), b.size());
    EXPECT_EQ(u.pop_uint16(), 65535);
    EXPECT_EQ(u.pop_uint32(), 7u);
    std::string s;
    // Reading into a std::string takes a varstr: a uint16 length, then that many bytes.
    u >> s;
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(u.pop_uint64(), 1ull << 40);
    EXPECT_EQ(u.pop_uint8(), 0xAB);
    EXPECT_EQ(u.pop_uint64(), 0x8877665544332211ull);
    EXPECT_TRUE(u.empty());
}

TEST(Unpack, ShortDataThrowsThePartTextsAndKeepsTheCursor) {
    struct Case {
        const char* name;
        std::string data;
        std::function<void(brix::Unpack&)> read;
        const char* message;
        size_t leftAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"uint16", "\x01", [](brix::Unpack& u) { u.pop_uint16(); }, "pop_uint16: not enough data", 1},
        {"uint32", "\x01\x02\x03", [](brix::Unpack& u) { u.pop_uint32(); }, "pop_uint32: not enough data", 3},
        {"fetch", "ab", [](brix::Unpack& u) { u.pop_fetch_ptr(3); }, "pop_fetch_ptr: not enough data", 2},
        {"varstr body", std::string("\x05\x00" "ab", 4), [](brix::Unpack& u) { u.pop_varstr(); }, "pop_fetch_ptr: not enough data", 2},
        {"varstr length", "\x05", [](brix::Unpack& u) { std::string s; u >> s; }, "pop_uint16: not enough data", 1},
        {"empty", "", [](brix::Unpack& u) { u.pop_uint8(); }, "pop_uint8: not enough data", 0},
        {"uint64", "1234567", [](brix::Unpack& u) { u.pop_uint64(); },
         "pop_uint64: not enough data", 7},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brix::Unpack u(c.data.data(), c.data.size());
        try {
            c.read(u);
            ADD_FAILURE() << "no exception";
        } catch (const brix::UnpackError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        // For each primitive read, the bytes left equal the input size. The exception is "varstr
        // body": its 2-byte prefix was read successfully and stays consumed, so 4 - 2 leaves 2.
        EXPECT_EQ(u.size(), c.leftAfter);
    }
}

TEST(Unpack, CaughtErrorKeepsItsMessage) {
    std::string message;
    try {
        std::string tmp = "x";
        brix::Unpack u(tmp.data(), tmp.size());
        // The short read's UnpackError reaches the PacketError handler with its message intact.
        u.pop_uint32();
    } catch (const brix::PacketError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "pop_uint32: not enough data");
}

TEST(UnmarshalContainer, ReadsCountThenElementsInOrder) {
    brix::PackBuffer b;
    brix::Pack p(b);
    p.push_uint32(3).push_uint32(30).push_uint32(10).push_uint32(20);
    brix::Unpack u(b.data(), b.size());
    std::vector<uint32_t> v;
    // The first uint32 is the count. The three values that follow keep their stored order in a
    // vector.
    brix::unmarshalContainer(u, v);
    EXPECT_EQ(v, (std::vector<uint32_t>{30, 10, 20}));

    brix::PackBuffer mb;
    brix::Pack mp(mb);
    mp.push_uint32(2)
        .push_uint16(7)
        .push_varstr(std::string("ab"))
        .push_uint16(1)
        .push_varstr(std::string("c"));
    brix::Unpack mu(mb.data(), mb.size());
    std::map<uint16_t, std::string> m;
    // A map element is a uint16 key followed by a varstr value. The map sorts them, so key 1 comes
    // before key 7.
    brix::unmarshalContainer(mu, m);
    EXPECT_EQ(m, (std::map<uint16_t, std::string>{{1, "c"}, {7, "ab"}}));
}

TEST(UnmarshalContainer, HugeCountWithShortDataThrowsAtOnce) {
    // The count claims 0xFFFFFFFF elements, but only one uint32 follows. That element is read, and
    // the next read throws.
    const std::string data("\xFF\xFF\xFF\xFF\x01\x00\x00\x00", 8);
    brix::Unpack u(data.data(), data.size());
    std::list<uint32_t> out;
    EXPECT_THROW(brix::unmarshalContainer(u, out), brix::UnpackError);
    // Elements read before the failure stay in the output.
    EXPECT_EQ(out.size(), 1u);
}

}  // namespace
