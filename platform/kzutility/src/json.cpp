/*
 * Reads JSON with rapidjson into a tree, and writes a flat object of named strings and numbers.
 * KZJsonDocument::loadFromData first refuses input nested deeper than kMaxDepth, then parses with
 * UTF-8 validation and keeps the tree in a shared pointer. Each KZJsonObject is built from that
 * tree and an untyped pointer to one value inside it. Lookups by key or index go through memberOf
 * and entryOf, which give null for the wrong kind of value or a missing entry. textOf and kindOf
 * then turn the found value into text or a kind. KZJsonRW collects members with set and writes
 * them out with save.
 */
#include "kzutility/json.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <QFile>
#include <QLocale>
#include <QString>

namespace kzjson {
// The parsed document, owned through the shared pointer that loadFromData creates.
struct Tree {
    rapidjson::Document document;
};
}  // namespace kzjson

namespace {

std::string utf8(const std::wstring& text) {
    return QString::fromStdWString(text).toStdString();
}

std::wstring wide(const char* utf8, size_t length) {
    return QString::fromUtf8(utf8, static_cast<int>(length)).toStdWString();
}

// Documents nested deeper than this do not load: reading them back would recurse that
// deep.
constexpr int kMaxDepth = 256;

// Whether the brackets outside strings nest deeper than kMaxDepth.
bool nestsTooDeep(const QByteArray& text) {
    // Counts brackets outside strings only. Inside a string a backslash skips the next character,
    // so \" does not end the string. For example, 257 '[' in a row gives true.
    int depth = 0;
    bool inString = false;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A JSON number exactly as the grammar has it, nothing around it.
bool isJsonNumber(const std::string& text) {
    // Parses the whole text as a document. "12" and "-1.5e3" pass; "1,5", "abc" and an empty
    // string fail.
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    return !d.HasParseError() && d.IsNumber();
}

}  // namespace

// A name already present keeps its position and takes the new type and value. A new name is
// appended, so save writes names in first-set order.
void KZJsonRW::set(const std::wstring& name, int type, const std::wstring& value) {
    for (Member& m : m_members) {
        if (m.name == name) {
            m.type = type;
            m.value = value;
            return;
        }
    }
    m_members.push_back({name, type, value});
}

// String values are escaped as JSON strings. Number values are written raw only if isJsonNumber
// accepts them. Any other type or a bad number, such as "1,5", returns false and leaves out
// unchanged.
bool KZJsonRW::save(std::string& out) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const Member& m : m_members) {
        const std::string name = utf8(m.name);
        const std::string value = utf8(m.value);
        writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
        if (m.type == String) {
            writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
        } else if (m.type == Number && isJsonNumber(value)) {
            writer.RawValue(value.c_str(), value.size(), rapidjson::kNumberType);
        } else {
            return false;
        }
    }
    writer.EndObject();
    out.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

namespace {

const rapidjson::Value* valueOf(const void* value) {
    return static_cast<const rapidjson::Value*>(value);
}

// A member by name of an object; null otherwise.
const rapidjson::Value* memberOf(const void* value, const std::wstring& key) {
    const rapidjson::Value* v = valueOf(value);
    if (!v || !v->IsObject())
        return nullptr;
    const std::string name = utf8(key);
    // Builds a key value from the UTF-8 name and finds the first member of that name.
    const auto it = v->FindMember(
        rapidjson::Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size())));
    return it == v->MemberEnd() ? nullptr : &it->value;
}

// The index-th member's value of an object or element of an array; null otherwise.
const rapidjson::Value* entryOf(const void* value, int index) {
    const rapidjson::Value* v = valueOf(value);
    if (!v || index < 0)
        return nullptr;
    if (v->IsArray())
        return rapidjson::SizeType(index) < v->Size() ? &(*v)[rapidjson::SizeType(index)] : nullptr;
    if (v->IsObject() && rapidjson::SizeType(index) < v->MemberCount())
        return &(v->MemberBegin() + index)->value;
    return nullptr;
}

std::wstring textOf(const rapidjson::Value* value) {
    // A missing value and a JSON null both give empty text, so callers use has to tell them apart.
    if (!value || value->IsNull())
        return std::wstring();
    if (value->IsString())
        return wide(value->GetString(), value->GetStringLength());
    // Doubles are printed in fixed notation with the shortest digits that read back the same: 0.1
    // gives "0.1" and 1e20 gives "100000000000000000000".
    if (value->IsDouble()) {
        return QString::number(value->GetDouble(), 'f', QLocale::FloatingPointShortest)
            .toStdWString();
    }
    // Integers, booleans, objects and arrays are written as compact JSON, so true gives "true" and
    // [1, 2] gives "[1,2]".
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value->Accept(writer);
    return wide(buffer.GetString(), buffer.GetSize());
}

KZJsonObject::ValueKind kindOf(const rapidjson::Value* value) {
    if (!value)
        return KZJsonObject::Null;
    switch (value->GetType()) {
        case rapidjson::kFalseType:
            return KZJsonObject::False;
        case rapidjson::kTrueType:
            return KZJsonObject::True;
        case rapidjson::kObjectType:
            return KZJsonObject::Object;
        case rapidjson::kArrayType:
            return KZJsonObject::Array;
        case rapidjson::kStringType:
            return KZJsonObject::String;
        case rapidjson::kNumberType:
            // A number stored as a double, such as 2.0, is Number. An integer, such as 2, is
            // Integer.
            return value->IsDouble() ? KZJsonObject::Number : KZJsonObject::Integer;
        default:
            return KZJsonObject::Null;
    }
}

}  // namespace

bool KZJsonObject::isValid() const {
    const rapidjson::Value* v = valueOf(m_value);
    return v && (v->IsObject() || v->IsArray());
}

std::wstring KZJsonObject::get(const std::wstring& key) const {
    return textOf(memberOf(m_value, key));
}

bool KZJsonObject::has(const std::wstring& key) const {
    return memberOf(m_value, key) != nullptr;
}

KZJsonObject KZJsonObject::child(const std::wstring& key) const {
    const rapidjson::Value* v = memberOf(m_value, key);
    // Only objects and arrays become objects. A scalar member gives an invalid object and is read
    // with get instead.
    return v && (v->IsObject() || v->IsArray()) ? KZJsonObject(m_tree, v) : KZJsonObject();
}

KZJsonObject KZJsonObject::child(int index) const {
    const rapidjson::Value* v = entryOf(m_value, index);
    return v && (v->IsObject() || v->IsArray()) ? KZJsonObject(m_tree, v) : KZJsonObject();
}

int KZJsonObject::childCount() const {
    const rapidjson::Value* v = valueOf(m_value);
    if (v && v->IsArray())
        return int(v->Size());
    if (v && v->IsObject())
        return int(v->MemberCount());
    return 0;
}

// Empty for arrays and for any index out of range.
std::wstring KZJsonObject::memberName(int index) const {
    const rapidjson::Value* v = valueOf(m_value);
    if (!v || !v->IsObject() || index < 0 || rapidjson::SizeType(index) >= v->MemberCount())
        return std::wstring();
    const rapidjson::Value& name = (v->MemberBegin() + index)->name;
    return wide(name.GetString(), name.GetStringLength());
}

std::wstring KZJsonObject::valueText(int index) const {
    return textOf(entryOf(m_value, index));
}

KZJsonObject::ValueKind KZJsonObject::kind(const std::wstring& key) const {
    return kindOf(memberOf(m_value, key));
}

KZJsonObject::ValueKind KZJsonObject::kind(int index) const {
    return kindOf(entryOf(m_value, index));
}

bool KZJsonDocument::loadFromFile(const std::wstring& path) {
    // Backslashes become slashes. A file that cannot be opened also drops any tree loaded before.
    QFile file(QString::fromStdWString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!file.open(QIODevice::ReadOnly)) {
        m_tree.reset();
        return false;
    }
    return loadFromData(file.readAll());
}

bool KZJsonDocument::loadFromData(const QByteArray& utf8) {
    // Every failure drops the earlier tree, so rootObject then returns an invalid object.
    if (nestsTooDeep(utf8)) {
        m_tree.reset();
        return false;
    }
    auto tree = std::make_shared<kzjson::Tree>();
    // kParseValidateEncodingFlag makes invalid UTF-8 a parse error.
    tree->document.Parse<rapidjson::kParseValidateEncodingFlag>(utf8.constData(),
                                                                static_cast<size_t>(utf8.size()));
    if (tree->document.HasParseError()) {
        m_tree.reset();
        return false;
    }
    m_tree = std::move(tree);
    return true;
}

KZJsonObject KZJsonDocument::rootObject() const {
    // A scalar root such as "3" loads but gives an invalid root object.
    if (!m_tree || !(m_tree->document.IsObject() || m_tree->document.IsArray()))
        return KZJsonObject();
    return KZJsonObject(m_tree, &m_tree->document);
}

bool KZJsonObject::isArray() const {
    return m_value && static_cast<const rapidjson::Value*>(m_value)->IsArray();
}

// Counts in the same way as childCount: array elements or object members, otherwise 0.
int KZJsonObject::size() const {
    if (!m_value)
        return 0;
    const auto& value = *static_cast<const rapidjson::Value*>(m_value);
    if (value.IsArray())
        return static_cast<int>(value.Size());
    if (value.IsObject())
        return static_cast<int>(value.MemberCount());
    return 0;
}

// Unlike child(int), this wraps scalars too. In [{...},3], at(1) wraps the number, and that object
// is invalid with size 0.
KZJsonObject KZJsonObject::at(int index) const {
    if (index < 0 || index >= size())
        return KZJsonObject();
    const auto& value = *static_cast<const rapidjson::Value*>(m_value);
    if (value.IsArray())
        return KZJsonObject(m_tree, &value[static_cast<rapidjson::SizeType>(index)]);
    // For an object, gives the index-th member's value in document order.
    return KZJsonObject(m_tree, &(value.MemberBegin() + index)->value);
}
