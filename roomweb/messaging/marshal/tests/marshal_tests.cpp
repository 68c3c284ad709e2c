// The marshalling code: limits, byte order, pops, buffer sizes, allocators, frames, and
// the lock with the objects made at load.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "kzbase/testing.h"
#include "roomweb/messaging/marshal/marshalframe.h"
#include "roomweb/messaging/marshal/zpk-lock.h"
#include "roomweb/messaging/marshal/zpk-pack.h"

namespace {

// Copies only the packer's used bytes, not its capacity, so rows can compare whole outputs.
std::vector<uint8_t> bytesOf(const MarshalPacker& p) {
    return std::vector<uint8_t>(p.data(), p.data() + p.length());
}

// Each row fills the packer to a set length, takes one step, and checks the code and the length
// after it. For example, maxSize 16 with 9 bytes before leaves 7, one short of a u64.
TEST(MarshalPacker, StopsAtItsMaximumSizeWritingNothingThatDoesNotFit) {
    enum Step { U8, U16, U64, Text };
    // clang-format off
    const struct {
        const char* name;
        uint32_t maxSize;
        uint32_t before;  // bytes pushed first, as one text (2 + before - 2 bytes)
        Step step;
        size_t textSize;
        MarshalResult code;
        uint32_t lengthAfter;
    } rows[] = {
        {"the last byte fits",          0xFFFF, 65534, U8,   0,      0,                         65535},
        {"one byte past",               0xFFFF, 65535, U8,   0,      MARSHAL_E_OVERFLOW,        65535},
        {"a u16 over by one",           0xFFFF, 65534, U16,  0,      MARSHAL_E_OVERFLOW,        65534},
        {"a u64 that just fits",        16,     8,     U64,  0,      0,                         16},
        {"a u64 over by one",           16,     9,     U64,  0,      MARSHAL_E_OVERFLOW,        9},
        {"a text of 65535 bytes",       0x20000, 0,    Text, 65535,  0,                         65537},
        {"a text of 65536 bytes",       0x20000, 0,    Text, 65536,  MARSHAL_E_STRING_TOO_LONG, 0},
        {"a text whose prefix fits",    10,     0,     Text, 9,      MARSHAL_E_OVERFLOW,        0},
        {"a text filling the maximum",  10,     0,     Text, 8,      0,                         10},
        {"a text after a full buffer",  2,      2,     Text, 0,      MARSHAL_E_OVERFLOW,        2},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        MarshalPacker packer(0, row.maxSize, false);
        if (row.before != 0) {
            // A text of before - 2 bytes plus its two-byte prefix makes the length exactly
            // `before`, e.g. 65534 from 65532 'b's.
            ASSERT_EQ(packer.pushString(std::string(row.before - 2, 'b')), 0u);
        }
        // Taken after the fill, so a failing step can be checked to have written nothing.
        const std::vector<uint8_t> before = bytesOf(packer);
        MarshalResult code = 0;
        switch (row.step) {
            case U8:
                code = packer.pushUint8(1);
                break;
            case U16:
                code = packer.pushUint16(1);
                break;
            case U64:
                code = packer.pushUint64(1);
                break;
            case Text:
                code = packer.pushString(std::string(row.textSize, 't'));
                break;
        }
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(packer.length(), row.lengthAfter);
        if (row.code != 0) {
            EXPECT_EQ(bytesOf(packer), before) << "a failed push leaves the buffer as it was";
            // Growth is exact-fit, so capacity equals the filled length; a rejected push returns
            // before resize is reached.
            EXPECT_EQ(packer.buffer().capacity(), before.size()) << "and does not grow it";
        }
    }
}

// Makes the same five pushes with and without swapping. A u8 is identical either way, and the
// text's length prefix is swapped like any u16 while its bytes are not.
TEST(MarshalPacker, WritesLittleEndianOrSwappedWholeValues) {
    // clang-format off
    const struct {
        const char* name;
        bool swap;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"little-endian", false, {0x7F, 0x02, 0x01, 0x04, 0x03, 0x02, 0x01,
                                  0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x02, 0x00, 'h', 'i'}},
        {"swapped",       true,  {0x7F, 0x01, 0x02, 0x01, 0x02, 0x03, 0x04,
                                  0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x02, 'h', 'i'}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Initial capacity 0 makes every push grow the buffer by exactly its own size.
        MarshalPacker packer(0, 0xFFFF, row.swap);
        EXPECT_EQ(packer.pushUint8(0x7F), 0u);
        EXPECT_EQ(packer.pushUint16(0x0102), 0u);
        EXPECT_EQ(packer.pushUint32(0x01020304), 0u);
        EXPECT_EQ(packer.pushUint64(0x0102030405060708ull), 0u);
        EXPECT_EQ(packer.pushString("hi"), 0u);
        EXPECT_EQ(bytesOf(packer), row.bytes);
        EXPECT_EQ(packer.buffer().capacity(), packer.length()) << "growth is exact-fit";
    }
}

// Empty texts get no special case: reserve(2), the prefix, and an append of zero bytes.
TEST(MarshalPacker, AnEmptyTextIsItsTwoLengthBytes) {
    MarshalPacker packer(0, 0xFFFF, false);
    EXPECT_EQ(packer.pushString(""), 0u);
    EXPECT_EQ(bytesOf(packer), (std::vector<uint8_t>{0, 0}));
}

// Checks that a pop short of bytes leaves both the position and its output untouched, and that
// later pops resume from there.
TEST(MarshalUnpacker, AShortPopMovesNothing) {
    const uint8_t data[] = {0x05, 0x00, 0x01, 0x02, 0x03, 0x04, 0x00, 'a', 'b'};
    MarshalUnpacker u(data, sizeof data);
    uint16_t first = 0;
    ASSERT_EQ(u.popUint16(first), 0u);
    EXPECT_EQ(first, 5u);
    uint64_t big = 99;
    // Seven bytes remain after the u16, one short of eight.
    EXPECT_EQ(u.popUint64(big), MARSHAL_E_NOT_ENOUGH_DATA);
    EXPECT_EQ(big, 99u);
    EXPECT_EQ(u.position(), 2u);
    uint32_t word = 0;
    ASSERT_EQ(u.popUint32(word), 0u);
    // Read in host order; these expected values take the host to be little-endian.
    EXPECT_EQ(word, 0x04030201u);

    // Three bytes remain: a text of length 4 and a u32 both fall short.
    std::string text = "kept";
    // The prefix is read from bytes 0x00 and 'a', and the length it gives exceeds the single byte
    // left after it. The second check therefore fails before `out` or the position changes.
    EXPECT_EQ(u.popString(text), MARSHAL_E_NOT_ENOUGH_DATA);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(u.position(), 6u) << "the length prefix is not left consumed";
    EXPECT_EQ(u.popUint32(word), MARSHAL_E_NOT_ENOUGH_DATA);
    EXPECT_EQ(u.position(), 6u);
    uint8_t byte = 0;
    // The one-byte pop still fits, leaving 2 bytes.
    ASSERT_EQ(u.popUint8(byte), 0u);
    EXPECT_EQ(u.popUint32(word), MARSHAL_E_NOT_ENOUGH_DATA) << "two bytes left";

    // A one-byte text followed by an empty one; reading both consumes all five bytes.
    const uint8_t twoTexts[] = {0x01, 0x00, 'x', 0x00, 0x00};
    MarshalUnpacker t(twoTexts, sizeof twoTexts);
    ASSERT_EQ(t.popString(text), 0u);
    EXPECT_EQ(text, "x");
    ASSERT_EQ(t.popString(text), 0u);
    EXPECT_EQ(text, "");
    EXPECT_EQ(t.remaining(), 0u);
    // A null start forces the size to 0, whatever size is passed.
    EXPECT_EQ(MarshalUnpacker(nullptr, 10).size(), 0u);
}

// Takes one buffer through the no-op, growth, shrink and free paths of resize.
TEST(MarshalByteBuffer, ResizesExactlyAndTruncatesTheLength) {
    MarshalByteBuffer buffer;
    EXPECT_EQ(buffer.data(), nullptr);
    // Capacity is already 0, so resize returns at its first check without touching the allocator.
    EXPECT_TRUE(buffer.resize(0)) << "nothing to free";
    EXPECT_EQ(buffer.capacity(), 0u);

    ASSERT_TRUE(buffer.append("abcdef", 6));
    EXPECT_EQ(buffer.capacity(), 6u);
    const uint8_t* before = buffer.data();
    // Asking for the same capacity returns early, so no new block is taken and the pointer stays.
    EXPECT_TRUE(buffer.resize(6));
    EXPECT_EQ(buffer.data(), before) << "the current capacity changes nothing";

    ASSERT_TRUE(buffer.grow(4));
    EXPECT_EQ(buffer.capacity(), 10u);
    EXPECT_EQ(buffer.length(), 6u);
    EXPECT_TRUE(buffer.grow(0));
    EXPECT_EQ(buffer.capacity(), 10u);

    // Shrinking to 3 copies min(6, 3) = 3 used bytes into a new block and cuts the length to 3.
    ASSERT_TRUE(buffer.resize(3));
    EXPECT_EQ(buffer.capacity(), 3u);
    EXPECT_EQ(buffer.length(), 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), buffer.length()), "abc");

    ASSERT_TRUE(buffer.resize(0));
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.length(), 0u);
    EXPECT_EQ(buffer.capacity(), 0u);
}

// Counts the pool's live blocks around a packer to show that exact-fit growth swaps one block for
// another and that the destructor returns the last one.
TEST(MarshalAllocators, PoolBlocksGoBackAndAFailedAllocationChangesNothing) {
    const long live = kzbase::testing::poolLiveBlocks();
    {
        // Initial capacity 8 takes one pool block at construction.
        MarshalPacker packer(8, 0xFFFF, false);
        EXPECT_EQ(kzbase::testing::poolLiveBlocks(), live + 1);
        ASSERT_EQ(packer.pushUint64(1), 0u);
        // 8 + 1 = 9 bytes exceeds capacity 8, so resize takes a 9-byte block and frees the 8-byte
        // one.
        ASSERT_EQ(packer.pushUint8(2), 0u);
        EXPECT_EQ(kzbase::testing::poolLiveBlocks(), live + 1) << "the old block was freed";

        // With one allocation set to fail, the push answers MARSHAL_E_OVERFLOW. Reserve maps a
        // false resize to that code even though 9 + 4 = 13 is within 0xFFFF.
        kzbase::testing::failPoolAllocations(1);
        EXPECT_EQ(packer.pushUint32(3), MARSHAL_E_OVERFLOW);
        EXPECT_EQ(packer.length(), 9u);
        EXPECT_EQ(packer.pushUint32(3), 0u) << "the next allocation succeeds";
    }
    // The packer's destructor frees its buffer, which returns the remaining block.
    EXPECT_EQ(kzbase::testing::poolLiveBlocks(), live);

    // The shared allocator is made once, under its lock, and the same pointer is handed out on
    // every call.
    EXPECT_EQ(MarshalAllocator::defaultAllocator(), MarshalAllocator::defaultAllocator());
    EXPECT_NE(dynamic_cast<MarshalPoolAllocator*>(MarshalAllocator::defaultAllocator()), nullptr);

    MarshalHeapAllocator heap;
    {
        // A heap allocator passed in replaces the default; appending 8 into capacity 4 grows by
        // exactly the missing 4.
        MarshalByteBuffer buffer(4, &heap);
        EXPECT_EQ(buffer.allocator(), &heap);
        ASSERT_TRUE(buffer.append("abcdefgh", 8));
        EXPECT_EQ(buffer.capacity(), 8u);
    }
    EXPECT_EQ(kzbase::testing::poolLiveBlocks(), live) << "the heap buffer took no pool block";
    // Deleting a null pointer does nothing, and free answers 0.
    EXPECT_EQ(heap.free(nullptr), 0u);
}

// Each body is packed and compared with its expected bytes, round-tripped through a clone, read
// one byte short, and packed into a packer too small for it.
TEST(MarshalFrames, DiversionBodiesPackAsSentAndReadBack) {
    SetDiversionWayFrame way;
    way.topSid = 5;
    way.way = 0;
    way.bAuto = 1;
    AddFixTimeJumpedChannelFrame add;
    add.topSid = 1;
    add.nSubSid = 2;
    add.startTime = 36000;
    // Cast to an unsigned word, -1 goes out as eight 0xFF bytes.
    add.endTime = -1;
    add.memValue = 3;
    DeleteFixTimeJumpedChannelFrame del;
    del.topSid = 1;
    del.nSubSid = 2;
    del.startTime = 60;
    del.endTime = 120;
    ModifyAutoDiversionTimeFrame time;
    time.topSid = 7;
    time.second = 600;
    // clang-format off
    const struct {
        const char* name;
        const MarshalFrame& frame;
        uint32_t uri;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"way", way, 0x2745D3, {5, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {"time", time, 0x272BD3, {7, 0, 0, 0, 0x58, 2, 0, 0, 0, 0}},
        {"add", add, 0x2739D3, {1, 0, 0, 0, 2, 0, 0, 0, 0xA0, 0x8C, 0, 0, 0, 0, 0, 0,
                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0, 0, 0}},
        {"delete", del, 0x273BD3, {1, 0, 0, 0, 2, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0,
                                   120, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // clang-format on
    EXPECT_EQ(SetDiversionWayFrame::kUri, rows[0].uri);
    // A kUri is its number shifted left by 8 with 211 in the low byte, e.g. 10027 << 8 | 211 =
    // 0x272BD3.
    EXPECT_EQ(ModifyAutoDiversionTimeFrame::kUri, rows[1].uri);
    EXPECT_EQ(AddFixTimeJumpedChannelFrame::kUri, rows[2].uri);
    EXPECT_EQ(DeleteFixTimeJumpedChannelFrame::kUri, rows[3].uri);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.frame.kind(), -1);
        MarshalPacker packer(0, 0xFFFF, false);
        ASSERT_EQ(row.frame.pack(packer), 0u);
        EXPECT_EQ(bytesOf(packer), row.bytes);

        // A clone unpacked from the bytes packs to the same bytes; one byte short fails.
        std::unique_ptr<MarshalFrame> copy = row.frame.clone();
        // Unpacking overwrites every field of the clone, so the repack shows the bytes alone carry
        // the whole body.
        MarshalUnpacker whole(row.bytes.data(), uint32_t(row.bytes.size()));
        ASSERT_EQ(copy->unpack(whole), 0u);
        MarshalPacker again(0, 0xFFFF, false);
        ASSERT_EQ(copy->pack(again), 0u);
        EXPECT_EQ(bytesOf(again), row.bytes);
        // Every body ends with a text, so dropping the last byte leaves only one byte of its
        // two-byte prefix and popString fails.
        MarshalUnpacker cut(row.bytes.data(), uint32_t(row.bytes.size() - 1));
        EXPECT_EQ(copy->unpack(cut), MARSHAL_E_NOT_ENOUGH_DATA);

        // A packer too small stops at the first field that does not fit.
        MarshalPacker small(0, 6, false);
        // With maxSize 6, the 4-byte channel fits and the next 4-byte field would make 8, so
        // packing stops there in every row.
        EXPECT_EQ(row.frame.pack(small), MARSHAL_E_OVERFLOW);
        EXPECT_EQ(small.length(), 4u) << "only the channel went in";
    }
}

// Checks the objects made at load: the format texts in their order, and that each lock shuts out
// another thread while guarded and lets it in afterwards.
TEST(MarshalLoadTime, TwoLocksAndNineDateFormatsInTheirOrder) {
    const std::vector<std::wstring> expected = {
        L"YYYY-MM-DD hh:mm:ss", L"MM/DD/YYYY hh:mm:ss", L"YYYY-MM-DD hh:mm", L"MM/DD/YYYY hh:mm:ss",
        L"YYYYMMDDhhmmss",      L"YYYY-MM-DD",          L"MM/DD/YYYY",       L"YYYYMMDD",
        L"YYYYMMDDhhmm"};
    std::vector<std::wstring> texts;
    for (const MarshalDateFormat& format : marshalDateFormats())
        texts.push_back(format.text());
    EXPECT_EQ(texts, expected);
    // A null text becomes an empty string rather than being passed on to std::wstring.
    EXPECT_EQ(MarshalDateFormat(nullptr).text(), L"");

    EXPECT_NE(&marshalAllocatorLock(), &marshalSecondLock());
    for (MarshalLock* lock : {&marshalAllocatorLock(), &marshalSecondLock()}) {
        ASSERT_NE(lock->nativeHandle(), nullptr);
        bool otherEntered = true;
        {
            MarshalLockGuard guard(lock, __FILE__, __LINE__);
            // The try runs on another thread because a critical section lets its owning thread
            // re-enter, so a try from the same thread would succeed.
            std::thread other([&] { otherEntered = lock->tryLock(); });
            other.join();
        }
        EXPECT_FALSE(otherEntered) << "held by the guard";
        // Unlocks after a successful try so the lock is not left owned by a finished thread.
        std::thread later([&] {
            otherEntered = lock->tryLock();
            if (otherEntered)
                lock->unlock();
        });
        later.join();
        EXPECT_TRUE(otherEntered) << "let go with the guard";
    }
}

}  // namespace
