#include "roomweb/core/displaynamefilter.h"

#include <algorithm>

namespace {

// Controls, line and paragraph separators, the right-to-left override, the object
// replacement character and a few letters that disturb the layout of name lists.
const char16_t kDisallowed[] = {0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0648, 0x06AF, 0x2028,
                                0x2029, 0x202E, 0xF00B, 0xF00C, 0xF00D, 0x0E2A, 0x0E47, 0xFFFC};

// Made at load, before any export runs.
const DisplayNameFilter g_filter;

}  // namespace

DisplayNameFilter::DisplayNameFilter() : m_replacement(u' ') {
    m_allowed.set();
    for (char16_t unit : kDisallowed)
        m_allowed.reset(unit);
}

const DisplayNameFilter& DisplayNameFilter::instance() {
    return g_filter;
}

bool DisplayNameFilter::needsFiltering(const wchar_t* text) const {
    if (!text)
        return false;
    if (!*text)
        return true;
    for (; *text; ++text) {
        if (!isAllowed(static_cast<char32_t>(*text)))
            return true;
    }
    return false;
}

bool DisplayNameFilter::needsFiltering(const char16_t* text) const {
    if (!text)
        return false;
    if (!*text)
        return true;
    for (; *text; ++text) {
        if (!isAllowed(*text))
            return true;
    }
    return false;
}

bool DisplayNameFilter::needsFiltering(const QString& text) const {
    if (text.isNull())
        return false;
    if (text.isEmpty())
        return true;
    return std::any_of(text.begin(), text.end(),
                       [this](QChar c) { return !isAllowed(c.unicode()); });
}

template <typename Text>
void DisplayNameFilter::filterText(Text& text) const {
    using Unit = typename Text::value_type;
    if (m_replacement) {
        for (auto& unit : text) {
            if (!isAllowed(static_cast<char32_t>(unit)))
                unit = static_cast<Unit>(m_replacement);
        }
    } else {
        text.erase(std::remove_if(text.begin(), text.end(),
                                  [this](Unit u) { return !isAllowed(static_cast<char32_t>(u)); }),
                   text.end());
    }
}

void DisplayNameFilter::filter(std::wstring& text) const {
    filterText(text);
}

void DisplayNameFilter::filter(std::u16string& text) const {
    filterText(text);
}

// A clean name is only read: writing through a non-const access would detach a string
// that shares its text with others, so the scan for the first unit to change is const.
void DisplayNameFilter::filter(QString& text) const {
    const QChar* units = text.constData();
    const int size = text.size();
    int first = 0;
    while (first < size && isAllowed(units[first].unicode()))
        ++first;
    if (first == size)
        return;
    QChar* out = text.data();
    if (m_replacement) {
        for (int i = first; i < size; ++i) {
            if (!isAllowed(out[i].unicode()))
                out[i] = QChar(m_replacement);
        }
        return;
    }
    int kept = first;
    for (int i = first + 1; i < size; ++i) {
        if (isAllowed(out[i].unicode()))
            out[kept++] = out[i];
    }
    text.truncate(kept);
}
