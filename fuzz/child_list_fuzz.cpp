// Two ordered child lists fed operations drawn from the input's bytes: children placed
// among their ties, removed and moved from one list to the other, one at a time and in
// runs of up to 256, children asked for their index and indexes for their child.
// Input: the bytes that choose each operation (roomweb/channeltree/tests/childlistops.h).
// Promises: after every operation each list holds the children of a plain sorted vector
// kept by the same rule, in its order, with every node's links, counts, sizes and first
// children right; every index asked answers the vector's.
#include "fuzz/support/fuzzing.h"
#include "roomweb/channeltree/tests/childlistops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // One byte for each small choice, so that a short input already makes many steps.
    const auto below = [&in](uint32_t n) {
        return n <= 256 ? (n ? uint32_t(in.byte()) % n : 0u) : in.below(n);
    };
    childlistops::OrderedList lists[2];
    UID_T nextId = 1;
    for (int step = 0; !in.empty() && step < 4096; ++step) {
        const bool second = below(4) == 0;
        childlistops::OrderedList& a = lists[second ? 1 : 0];
        childlistops::OrderedList& b = lists[second ? 0 : 1];
        const auto& mix = below(2) ? childlistops::kGrowing : childlistops::kShrinking;
        const std::string wrong = childlistops::apply(a, b, mix, below, nextId);
        FUZZ_CHECK(wrong.empty(), wrong << " at step " << step);
        for (const childlistops::OrderedList& list : lists) {
            const std::string broken = list.breach();
            FUZZ_CHECK(broken.empty(), broken << " after step " << step);
        }
    }
    return 0;
}
