// The utility library's JSON classes: a writer of flat objects whose members are given
// as texts with a value type, and a document whose members are read back as texts.
#pragma once

#include <QByteArray>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kzjson {
struct Tree;
}

// Writes one object. Members keep the order in which they were first set.
class KZJsonRW {
public:
    // The value type codes of set().
    enum ValueType { String = 0, Number = 1 };

    // Member `name` with `value`: the text itself for String, the number the text spells
    // for Number. Setting a member again replaces its value in place.
    void set(const std::wstring& name, int type, const std::wstring& value);
    // The object as UTF-8 JSON text. False, and `out` left as it was, when a Number
    // member's text is not a JSON number or a type code is unknown.
    bool save(std::string& out) const;

private:
    struct Member {
        std::wstring name;
        int type;
        std::wstring value;
    };
    std::vector<Member> m_members;
};

// An object (or another value) of a document; shares the document's tree.
class KZJsonObject {
public:
    // What a member or an element holds. Integer is a number written without a fraction or
    // an exponent that fits in 64 bits; Number is any other number.
    enum ValueKind { Null = 0, False, True, Object, Array, String, Integer, Number };

    KZJsonObject() = default;
    // True for an object or an array.
    bool isValid() const;
    // The member's value as text: a string as it is, a number as decimal text without an
    // exponent ("100000000000000000000" for 1e20), true, false, an object or an array as
    // its JSON text; empty when the member is absent or null.
    std::wstring get(const std::wstring& key) const;
    bool has(const std::wstring& key) const;
    // The member of that name, or the index-th element of an array or member of an object;
    // invalid when absent or when it is neither an object nor an array.
    KZJsonObject child(const std::wstring& key) const;
    KZJsonObject child(int index) const;
    // The members of an object or the elements of an array; 0 for anything else.
    int childCount() const;
    // The name of the index-th member of an object; empty otherwise.
    std::wstring memberName(int index) const;
    // The index-th member's or element's value as text, as get() gives it.
    std::wstring valueText(int index) const;
    // The kind of the member of that name, or of the index-th member or element; Null when
    // there is none.
    ValueKind kind(const std::wstring& key) const;
    ValueKind kind(int index) const;

    // ---- Walking a document: arrays and nested values ----
    bool isArray() const;
    // The number of an array's elements or of an object's members; 0 for anything else.
    int size() const;
    // An array's element, or an object's member value in the document's order (an
    // invalid value past the end or for anything else).
    KZJsonObject at(int index) const;

private:
    friend class KZJsonDocument;
    KZJsonObject(std::shared_ptr<const kzjson::Tree> tree, const void* value)
        : m_tree(std::move(tree)), m_value(value) {}
    std::shared_ptr<const kzjson::Tree> m_tree;
    const void* m_value = nullptr;
};

class KZJsonDocument {
public:
    // Parses UTF-8 JSON text; false (and an empty document) when it does not parse.
    bool loadFromData(const QByteArray& utf8);
    // The same for the bytes of a file ('\\' or '/' between folders); false when it cannot
    // be read.
    bool loadFromFile(const std::wstring& path);
    // The root when it is an object or an array (an array is walked with at() or child());
    // invalid otherwise.
    KZJsonObject rootObject() const;

private:
    std::shared_ptr<const kzjson::Tree> m_tree;
};
