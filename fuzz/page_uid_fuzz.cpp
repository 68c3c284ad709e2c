// The uid helper over what pages pass: JavaScript numbers of any bit pattern and list
// elements of any text.
// Input: eight bytes of a double (little-endian), then a text.
// Promises: NaN and numbers up to 0 give 0, 2^64 and above 2^64 - 1, others their whole
// part exactly; a text of decimal digits that fits 64 bits gives that number exactly, any
// other text the number it reads as, by the same rule.
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/pageuid.h"

namespace {

constexpr double kTwo64 = 18446744073709551616.0;

void checkNumber(double value) {
    const uint64_t uid = lumo::uidFromPage(value);
    if (!(value > 0)) {
        FUZZ_CHECK(uid == 0, "uid " << uid << " of " << value);
    } else if (value >= kTwo64) {
        FUZZ_CHECK(uid == std::numeric_limits<uint64_t>::max(), "uid " << uid << " of " << value);
    } else {
        FUZZ_CHECK(double(uid) == std::trunc(value), "uid " << uid << " of " << value);
    }
    FUZZ_CHECK(lumo::uidFromPage(QVariant(value)) == uid, "as a variant, " << value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint64_t bits = input.u64();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    checkNumber(value);

    const std::string bytes = input.rest();
    const QString text = QString::fromUtf8(bytes.data(), int(bytes.size()));
    const uint64_t uid = lumo::uidFromPage(QVariant(text));
    bool digits = !bytes.empty() && bytes.size() <= 20;
    for (char c : bytes)
        digits = digits && c >= '0' && c <= '9';
    bool fits = false;
    const qulonglong exact = text.toULongLong(&fits, 10);
    if (digits && fits) {
        FUZZ_CHECK(uid == exact, "uid " << uid << " of " << fuzz::printable(bytes));
    } else if (!fits) {
        FUZZ_CHECK(uid == lumo::uidFromPage(text.toDouble()),
                   "uid " << uid << " of " << fuzz::printable(bytes));
    }
    return 0;
}
