/*
 * Parses JSON from outside with a nesting cap, and reads and adds object members through a value
 * and an allocator that JsonHelper points to but does not own. parseJsonDocument runs RapidJSON's
 * iterative reader through DepthLimited into the document's Populate; a failed parse leaves null.
 * Every getter goes through member(), which answers null for a null name, a non-object or a
 * missing name, so the getter returns its default. Every adder builds a value and goes through
 * add(). toString writes through FiniteWriter.
 */
#include "roomweb/core/jsonhelper.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>

namespace {

// A number literal beyond the double range (2e308) parses as infinity, and RapidJSON's
// writer gives up on a number that is not finite, leaving text that is not JSON. Such a
// number is written as null, as JavaScript's JSON.stringify writes it.
class FiniteWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    using Writer::Writer;
    // This hides Writer::Double rather than overriding it: Accept is a template on the handler
    // type, so it reaches this version only when handed a FiniteWriter itself.
    bool Double(double d) { return std::isfinite(d) ? Writer::Double(d) : Writer::Null(); }
};

// Hands the reader's events on to the document, and stops the parse at the first array
// or object one level too deep.
class DepthLimited {
public:
    explicit DepthLimited(rapidjson::Document& document) : m_document(document) {}

    bool Null() { return m_document.Null(); }
    bool Bool(bool b) { return m_document.Bool(b); }
    bool Int(int i) { return m_document.Int(i); }
    bool Uint(unsigned u) { return m_document.Uint(u); }
    bool Int64(int64_t i) { return m_document.Int64(i); }
    bool Uint64(uint64_t u) { return m_document.Uint64(u); }
    bool Double(double d) { return m_document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) {
        return m_document.Key(text, length, copy);
    }
    bool StartObject() { return enter() && m_document.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        // The reader only ends a container it started, so starts and ends stay balanced.
        --m_depth;
        return m_document.EndObject(members);
    }
    bool StartArray() { return enter() && m_document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --m_depth;
        return m_document.EndArray(elements);
    }

private:
    // The depth rises before the test, so 256 nested arrays parse; the 257th StartArray makes it
    // 257, returns false and the reader stops with an error.
    bool enter() { return ++m_depth <= lumo::kJsonMaxDepth; }

    rapidjson::Document& m_document;
    unsigned m_depth = 0;
};

}  // namespace

namespace lumo {

bool parseJsonDocument(rapidjson::Document& document, const char* data, size_t size) {
    bool parsed = false;
    // Populate calls this with the document as handler and returns the document, not the result,
    // so the outcome is kept in `parsed`.
    auto generate = [&](rapidjson::Document& handler) {
        DepthLimited limited(handler);
        rapidjson::MemoryStream memory(data, size);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(memory);
        rapidjson::Reader reader;
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(in, limited).IsError();
        return parsed;
    };
    document.Populate(generate);
    // A failed Populate does not replace the document's value, so an earlier value could otherwise
    // remain.
    if (!parsed)
        document.SetNull();
    return parsed;
}

}  // namespace lumo

JsonHelper::JsonHelper(rapidjson::Value& value, Allocator& allocator)
    : m_value(&value), m_allocator(&allocator) {}

JsonHelper::JsonHelper(rapidjson::Document& document)
    : JsonHelper(document, document.GetAllocator()) {}

const rapidjson::Value* JsonHelper::member(const char* name) const {
    if (!name || !m_value->IsObject())
        return nullptr;
    auto it = m_value->FindMember(name);
    return it == m_value->MemberEnd() ? nullptr : &it->value;
}

int JsonHelper::getInt(const char* name, int defaultValue) const {
    const rapidjson::Value* v = member(name);
    // IsInt is exact: 3000000000 is a Uint but not an Int, so getInt gives the default while
    // getUint gives the number; 3.0 gives the default for both.
    return v && v->IsInt() ? v->GetInt() : defaultValue;
}

unsigned JsonHelper::getUint(const char* name, unsigned defaultValue) const {
    const rapidjson::Value* v = member(name);
    // A negative member such as -1 fails IsUint and yields the default.
    return v && v->IsUint() ? v->GetUint() : defaultValue;
}

QString JsonHelper::getQString(const char* name, const QString& defaultValue) const {
    const rapidjson::Value* v = member(name);
    // The stored length is passed, so a string with an embedded NUL is kept whole.
    return v && v->IsString() ? QString::fromUtf8(v->GetString(), int(v->GetStringLength()))
                              : defaultValue;
}

std::string JsonHelper::getString(const char* name, const std::string& defaultValue) const {
    const rapidjson::Value* v = member(name);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : defaultValue;
}

std::wstring JsonHelper::getWString(const char* name, const std::wstring& defaultValue) const {
    const rapidjson::Value* v = member(name);
    return v && v->IsString()
               ? QString::fromUtf8(v->GetString(), int(v->GetStringLength())).toStdWString()
               : defaultValue;
}

JsonHelper& JsonHelper::add(const char* name, rapidjson::Value& value) {
    // A null value becomes an empty object; an array, string or number stays as it is, and the
    // member is not added.
    if (m_value->IsNull())
        m_value->SetObject();
    if (!name || !m_value->IsObject())
        return *this;
    rapidjson::Value key(name, *m_allocator);
    // AddMember moves `value`, so the caller's value is null afterwards; a duplicate name adds a
    // second member, and lookups find the first.
    m_value->AddMember(key, value, *m_allocator);
    return *this;
}

JsonHelper& JsonHelper::addInt(const char* name, int value) {
    rapidjson::Value v(value);
    return add(name, v);
}

JsonHelper& JsonHelper::addInt64(const char* name, qint64 value) {
    rapidjson::Value v(static_cast<int64_t>(value));
    return add(name, v);
}

JsonHelper& JsonHelper::addUint(const char* name, unsigned value) {
    rapidjson::Value v(value);
    return add(name, v);
}

JsonHelper& JsonHelper::addString(const char* name, const char* bytes, size_t length) {
    rapidjson::Value v;
    // A null pointer adds an empty string; otherwise the bytes are copied through the allocator.
    v.SetString(bytes ? bytes : "", bytes ? static_cast<rapidjson::SizeType>(length) : 0,
                *m_allocator);
    return add(name, v);
}

JsonHelper& JsonHelper::addQString(const char* name, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // addString copies the bytes before `utf8` goes out of scope.
    return addString(name, utf8.constData(), size_t(utf8.size()));
}

JsonHelper& JsonHelper::addWString(const char* name, const std::wstring& value) {
    return addQString(name, QString::fromStdWString(value));
}

JsonHelper& JsonHelper::addValue(const char* name, rapidjson::Value& value) {
    return add(name, value);
}

std::string JsonHelper::toString() const {
    // The buffer starts with room for 256 bytes and grows as needed.
    rapidjson::StringBuffer buffer(nullptr, 256);
    FiniteWriter writer(buffer);
    m_value->Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}
