// An allow set over UTF-16 code units with a replacement unit, applied to names shown
// to pages. Read-only after construction, so usable from any thread.
#pragma once

#include <QString>
#include <bitset>
#include <string>

class DisplayNameFilter {
public:
    // Every unit allowed except the module's disallowed units; replacement U+0020.
    DisplayNameFilter();

    // False for a null text, true for an empty one, else true when any unit is not allowed.
    bool needsFiltering(const wchar_t* text) const;
    bool needsFiltering(const char16_t* text) const;
    bool needsFiltering(const QString& text) const;

    // Replaces every unit that is not allowed; with replacement 0 such units are removed.
    void filter(std::wstring& text) const;
    void filter(std::u16string& text) const;
    void filter(QString& text) const;

    bool isAllowed(char32_t unit) const { return unit > 0xFFFF || m_allowed[unit]; }
    void setAllowed(char16_t unit, bool allowed) { m_allowed.set(unit, allowed); }
    char16_t replacement() const { return m_replacement; }
    void setReplacement(char16_t unit) { m_replacement = unit; }

    // The module's one filter.
    static const DisplayNameFilter& instance();

private:
    template <typename Text>
    void filterText(Text& text) const;

    std::bitset<65536> m_allowed;
    char16_t m_replacement;
};
