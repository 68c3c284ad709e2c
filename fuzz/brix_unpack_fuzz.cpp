// brix::Unpack over any bytes: every pop_* and the containers, in an order the input picks.
// Input: a count byte, that many operation bytes, then the packet.
// Promises: a read that finds too few bytes throws UnpackError and moves nothing (a
// string's length, once read, stays read); a read that succeeds gives the little-endian
// value and moves by exactly its size; a container read consumes exactly what writing its
// elements back produces; a map keeps the first of repeated keys; nothing else is thrown
// and no count is trusted for memory.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/brixpack.h"

namespace {

enum Op : uint8_t {
    kUint8,
    kUint16,
    kUint32,
    kUint64,
    kFetch,
    kVarstr,
    kString,
    kVectorOfUint32,
    kMapOfTexts,
    kSetOfTexts,
    kOpCount
};

template <typename T>
T littleEndian(const char* p) {
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<T>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

std::string written(const std::function<void(brix::Pack&)>& write) {
    brix::PackBuffer buffer;
    brix::Pack pack(buffer);
    write(pack);
    return std::string(pack.data(), pack.size());
}

void push(brix::Pack& pack, const std::string& s) {
    pack.push_varstr(s);
}
void push(brix::Pack& pack, uint32_t v) {
    pack.push_uint32(v);
}
void push(brix::Pack& pack, uint16_t v) {
    pack.push_uint16(v);
}
template <typename A, typename B>
void push(brix::Pack& pack, const std::pair<A, B>& p) {
    push(pack, p.first);
    push(pack, p.second);
}

// The container as its writer puts it: the count, then each element.
template <typename Elements>
std::string marshal(const Elements& elements) {
    return written([&](brix::Pack& pack) {
        pack.push_uint32(static_cast<uint32_t>(elements.size()));
        for (const auto& e : elements)
            push(pack, e);
    });
}

// Reads a container; true when it was whole. Only UnpackError may escape the reader.
template <typename Container>
bool readContainer(brix::Unpack& unpack, Container& out) {
    try {
        brix::unmarshalContainer(unpack, out);
        return true;
    } catch (const brix::UnpackError&) {
        return false;
    }
}

// Reads a container as a vector (every element, in order) and, from the same start, as
// the keyed form; both must agree on success and on the bytes consumed.
template <typename Element, typename Keyed>
void checkContainers(brix::Unpack& unpack) {
    const char* start = unpack.data();
    const size_t left = unpack.size();
    brix::Unpack again(start, left);

    std::vector<Element> all;
    const bool whole = readContainer(unpack, all);
    Keyed keyed;
    const bool keyedWhole = readContainer(again, keyed);
    FUZZ_CHECK(whole == keyedWhole, "the vector and the keyed read disagree");
    if (!whole)
        return;
    const size_t consumed = left - unpack.size();
    FUZZ_CHECK(again.size() == unpack.size(), "the keyed read consumed another length");
    FUZZ_CHECK(marshal(all) == std::string(start, consumed),
               "written back, the elements are not the bytes read");

    Keyed firsts;
    for (const Element& e : all)
        firsts.insert(e);  // a map's insert keeps the first value of a key
    FUZZ_CHECK(keyed == firsts, "the keyed read is not the first of each key");
}

template <typename T>
void checkScalar(brix::Unpack& unpack, T (brix::Unpack::*pop)()) {
    const char* before = unpack.data();
    const size_t left = unpack.size();
    try {
        const T value = (unpack.*pop)();
        FUZZ_CHECK(left >= sizeof(T), "a read past the end succeeded");
        FUZZ_CHECK(value == littleEndian<T>(before), "not the little-endian value");
        FUZZ_CHECK(unpack.data() == before + sizeof(T) && unpack.size() == left - sizeof(T),
                   "moved by another size");
    } catch (const brix::UnpackError&) {
        FUZZ_CHECK(left < sizeof(T), "a read within the data threw");
        FUZZ_CHECK(unpack.data() == before && unpack.size() == left, "a failed read moved");
    }
}

void checkFetch(brix::Unpack& unpack, size_t n) {
    const char* before = unpack.data();
    const size_t left = unpack.size();
    try {
        const char* p = unpack.pop_fetch_ptr(n);
        FUZZ_CHECK(n <= left && p == before && unpack.size() == left - n, "fetch " << n);
    } catch (const brix::UnpackError&) {
        FUZZ_CHECK(n > left && unpack.data() == before && unpack.size() == left,
                   "fetch " << n << " of " << left);
    }
}

void checkVarstr(brix::Unpack& unpack, bool asString) {
    const char* before = unpack.data();
    const size_t left = unpack.size();
    try {
        std::string text;
        if (asString) {
            unpack >> text;
        } else {
            const auto [p, n] = unpack.pop_varstr();
            FUZZ_CHECK(p == before + 2, "the text does not follow its length");
            text.assign(p, n);
        }
        const size_t consumed = left - unpack.size();
        FUZZ_CHECK(written([&](brix::Pack& pack) { pack.push_varstr(text); }) ==
                       std::string(before, consumed),
                   "written back, the text is not the bytes read");
    } catch (const brix::UnpackError&) {
        const bool lengthRead = left >= 2;
        FUZZ_CHECK(unpack.data() == before + (lengthRead ? 2 : 0), "a failed text moved wrongly");
        FUZZ_CHECK(!lengthRead || littleEndian<uint16_t>(before) > left - 2,
                   "a text within the data threw");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const size_t opCount = input.byte() % 33;
    const std::string ops = input.bytes(opCount);
    const std::string packet = input.rest();

    brix::Unpack unpack(packet.data(), packet.size());
    try {
        for (size_t i = 0; i < ops.size(); ++i) {
            const uint8_t op = static_cast<uint8_t>(ops[i]);
            switch (op % kOpCount) {
                case kUint8:
                    checkScalar(unpack, &brix::Unpack::pop_uint8);
                    break;
                case kUint16:
                    checkScalar(unpack, &brix::Unpack::pop_uint16);
                    break;
                case kUint32:
                    checkScalar(unpack, &brix::Unpack::pop_uint32);
                    break;
                case kUint64:
                    checkScalar(unpack, &brix::Unpack::pop_uint64);
                    break;
                case kFetch:
                    checkFetch(unpack, op / kOpCount);
                    break;
                case kVarstr:
                    checkVarstr(unpack, false);
                    break;
                case kString:
                    checkVarstr(unpack, true);
                    break;
                case kVectorOfUint32:
                    checkContainers<uint32_t, std::set<uint32_t>>(unpack);
                    break;
                case kMapOfTexts:
                    checkContainers<std::pair<uint16_t, std::string>,
                                    std::map<uint16_t, std::string>>(unpack);
                    break;
                case kSetOfTexts:
                    checkContainers<std::string, std::set<std::string>>(unpack);
                    break;
            }
        }
    } catch (const std::exception& e) {
        FUZZ_CHECK(false, "escaped: " << e.what());
    }
    brix::Unpack none(nullptr, 8);
    FUZZ_CHECK(none.empty(), "no data is no bytes, whatever the size");
    return 0;
}
