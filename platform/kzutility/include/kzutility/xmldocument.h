// The client's XML document: a file read whole, asked for element texts by path.
#pragma once

#include <map>
#include <string>

class KZXmlDocument {
public:
    KZXmlDocument() = default;

    // Reads the file; false (and the document not valid) when it is missing or is not
    // well-formed XML.
    bool loadFromFile(const std::wstring& path);
    bool isValid() const { return m_valid; }
    // The text of the first element at the slash-separated path from the root element
    // ("dxchecker/d3d11/support"); empty when there is none.
    std::wstring query(const std::wstring& path) const;

private:
    bool m_valid = false;
    std::map<std::wstring, std::wstring> m_texts;  // by element path, the first of each
};
