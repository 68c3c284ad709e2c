// The display-name filter over any UTF-16 text (unpaired surrogates included), with the
// module's filter, one that removes instead of replacing, and one whose allow set the
// input changes.
// Input: a choice byte, 8 units the changed filter toggles, then the text, UTF-16LE.
// Promises: after filtering no unit needs filtering; replacing keeps the length and every
// allowed unit, removing keeps exactly the allowed units in order; the wide, UTF-16 and
// QString forms agree; needsFiltering says whether a non-empty text holds a refused unit.
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/displaynamefilter.h"

namespace {

void checkFilter(const DisplayNameFilter& f, const QString& text) {
    std::u16string u16(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
    std::wstring wide(u16.begin(), u16.end());  // unit by unit, whatever wchar_t's width
    QString q = text;
    f.filter(u16);
    f.filter(wide);
    f.filter(q);

    QString expected;
    for (QChar c : text) {
        if (f.isAllowed(c.unicode()))
            expected += c;
        else if (f.replacement())
            expected += QChar(f.replacement());
    }
    FUZZ_CHECK(q == expected, "the QString form filtered otherwise");
    FUZZ_CHECK(u16 == std::u16string(reinterpret_cast<const char16_t*>(expected.utf16()),
                                     size_t(expected.size())),
               "the UTF-16 form filtered otherwise");
    FUZZ_CHECK(wide == std::wstring(u16.begin(), u16.end()), "the wide form filtered otherwise");

    const bool anyRefused =
        std::any_of(text.begin(), text.end(), [&](QChar c) { return !f.isAllowed(c.unicode()); });
    FUZZ_CHECK(f.needsFiltering(text) == (text.isEmpty() || anyRefused), "needsFiltering");
    FUZZ_CHECK(!f.needsFiltering(QString()), "a null text needs filtering");
    FUZZ_CHECK(q == text || anyRefused, "filtering changed an allowed text");
    const bool replacementAllowed = !f.replacement() || f.isAllowed(f.replacement());
    if (replacementAllowed && !q.isEmpty())
        FUZZ_CHECK(!f.needsFiltering(q), "a filtered text still needs filtering");

    // The zero-terminated forms read up to the first zero unit.
    const QString head = text.left(text.indexOf(QChar(0)));
    std::u16string head16(reinterpret_cast<const char16_t*>(head.utf16()), size_t(head.size()));
    std::wstring headWide(head16.begin(), head16.end());
    FUZZ_CHECK(f.needsFiltering(head16.c_str()) == f.needsFiltering(head) &&
                   f.needsFiltering(headWide.c_str()) == f.needsFiltering(head),
               "the zero-terminated forms disagree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const uint8_t choice = in.byte();
    std::vector<char16_t> toggled;
    for (int i = 0; i < 8; ++i)
        toggled.push_back(in.u16());
    const std::string rest = in.rest();
    const QString text =
        fuzz::utf16Text(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());

    const DisplayNameFilter& module = DisplayNameFilter::instance();
    checkFilter(module, text);

    DisplayNameFilter removing = module;
    removing.setReplacement(0);
    checkFilter(removing, text);

    DisplayNameFilter changed = module;
    for (char16_t unit : toggled)
        changed.setAllowed(unit, !changed.isAllowed(unit));
    changed.setReplacement(choice & 1 ? toggled[0] : u'_');
    checkFilter(changed, text);
    return 0;
}
