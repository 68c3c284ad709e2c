#include "kzutility/json.h"

#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <QLocale>
#include <QString>

namespace kzjson {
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
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    return !d.HasParseError() && d.IsNumber();
}

}  // namespace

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

bool KZJsonObject::isValid() const {
    return m_value && static_cast<const rapidjson::Value*>(m_value)->IsObject();
}

std::wstring KZJsonObject::get(const std::wstring& key) const {
    if (!isValid())
        return std::wstring();
    const auto& object = *static_cast<const rapidjson::Value*>(m_value);
    const std::string name = utf8(key);
    const auto it = object.FindMember(
        rapidjson::Value(name.c_str(), static_cast<rapidjson::SizeType>(name.size())));
    if (it == object.MemberEnd() || it->value.IsNull())
        return std::wstring();
    if (it->value.IsString())
        return wide(it->value.GetString(), it->value.GetStringLength());
    if (it->value.IsDouble()) {
        return QString::number(it->value.GetDouble(), 'f', QLocale::FloatingPointShortest)
            .toStdWString();
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    it->value.Accept(writer);
    return wide(buffer.GetString(), buffer.GetSize());
}

bool KZJsonDocument::loadFromData(const QByteArray& utf8) {
    if (nestsTooDeep(utf8)) {
        m_tree.reset();
        return false;
    }
    auto tree = std::make_shared<kzjson::Tree>();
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
    if (!m_tree)
        return KZJsonObject();
    return KZJsonObject(m_tree, &m_tree->document);
}
