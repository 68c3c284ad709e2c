// Typed, default-tolerant access to the members of a JSON object, and member adding
// through the owning document's allocator. All texts inside the JSON are UTF-8.
// Holds neither the value nor the allocator.
#pragma once

#ifndef RAPIDJSON_HAS_STDSTRING
#define RAPIDJSON_HAS_STDSTRING 1
#endif
#include <rapidjson/document.h>

#include <QString>
#include <cstddef>
#include <string>

namespace lumo {
// The deepest nesting of arrays and objects that a document from outside may have.
constexpr unsigned kJsonMaxDepth = 256;
// Parses `size` bytes of UTF-8 JSON into `document` iteratively, so that no nesting can
// exhaust the stack, and refuses a document nested deeper than kJsonMaxDepth: reading
// one back (copying, writing, walking it) would recurse that deep. False for any
// document that does not parse; `document` then holds null.
bool parseJsonDocument(rapidjson::Document& document, const char* data, size_t size);
}  // namespace lumo

class JsonHelper {
public:
    using Allocator = rapidjson::Document::AllocatorType;

    JsonHelper(rapidjson::Value& value, Allocator& allocator);
    explicit JsonHelper(rapidjson::Document& document);

    // A missing member, a value that is not an object or a member of the wrong kind
    // gives the default; so does a number beyond the double range (read as infinity).
    int getInt(const char* name, int defaultValue) const;
    unsigned getUint(const char* name, unsigned defaultValue) const;
    QString getQString(const char* name, const QString& defaultValue) const;
    std::string getString(const char* name, const std::string& defaultValue) const;
    std::wstring getWString(const char* name, const std::wstring& defaultValue) const;

    // Members are added in call order; names are copied. A null value becomes an empty
    // object first; a value of any other kind is left alone.
    JsonHelper& addInt(const char* name, int value);
    JsonHelper& addInt64(const char* name, qint64 value);
    JsonHelper& addUint(const char* name, unsigned value);
    JsonHelper& addString(const char* name, const char* bytes, size_t length);
    JsonHelper& addQString(const char* name, const QString& value);
    JsonHelper& addWString(const char* name, const std::wstring& value);
    JsonHelper& addValue(const char* name, rapidjson::Value& value);

    // The value written compactly; always JSON: a number that is not finite is written
    // as null.
    std::string toString() const;

private:
    const rapidjson::Value* member(const char* name) const;
    JsonHelper& add(const char* name, rapidjson::Value& value);

    rapidjson::Value* m_value;
    Allocator* m_allocator;
};
