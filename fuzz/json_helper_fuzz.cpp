// JsonHelper over any page JSON: the typed readers on the document's own member names and
// on a few fixed ones, the writers with texts and numbers from the input, and toString.
// Input: the JSON text; when it does not parse, the same bytes serve as an added text.
// Promises: a reader gives either the member's value of its kind or the caller's default
// (never a number of another value, a non-finite one included); toString always writes
// JSON, which reads back to the same document (finite numbers) and writes the same text
// again; every member added reads back as it was added.
#include <QString>
#include <cmath>
#include <string>
#include <vector>

#include "fuzz/support/fuzzing.h"
#include "roomweb/core/jsonhelper.h"

namespace {

constexpr unsigned kReadFlags = rapidjson::kParseIterativeFlag;
constexpr unsigned kExactFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
// The writer and the document's destructor recurse once per level of nesting; deeper
// documents are not this target's subject.
constexpr size_t kMaxInput = 4096;

bool allFinite(const rapidjson::Value& v) {
    if (v.IsDouble())
        return std::isfinite(v.GetDouble());
    if (v.IsArray()) {
        for (const auto& e : v.GetArray()) {
            if (!allFinite(e))
                return false;
        }
    }
    if (v.IsObject()) {
        for (const auto& m : v.GetObject()) {
            if (!allFinite(m.value))
                return false;
        }
    }
    return true;
}

// Equal member by member in order (RapidJSON's own comparison looks members up by name,
// which a repeated name defeats).
bool sameValue(const rapidjson::Value& a, const rapidjson::Value& b) {
    if (a.IsNumber() || b.IsNumber())
        return a.IsNumber() && b.IsNumber() && a == b;
    if (a.GetType() != b.GetType())
        return false;
    if (a.IsString())
        return a == b;
    if (a.IsArray()) {
        if (a.Size() != b.Size())
            return false;
        for (rapidjson::SizeType i = 0; i < a.Size(); ++i) {
            if (!sameValue(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.IsObject()) {
        if (a.MemberCount() != b.MemberCount())
            return false;
        for (auto x = a.MemberBegin(), y = b.MemberBegin(); x != a.MemberEnd(); ++x, ++y) {
            if (x->name != y->name || !sameValue(x->value, y->value))
                return false;
        }
        return true;
    }
    return true;  // null, true, false: the type says all
}

const rapidjson::Value* memberOf(const rapidjson::Value& v, const char* name) {
    if (!v.IsObject())
        return nullptr;
    auto it = v.FindMember(name);
    return it == v.MemberEnd() ? nullptr : &it->value;
}

// Asked with two defaults, a reader that answers its default gives two answers, one that
// answers the member gives one.
void checkReaders(JsonHelper& j, const rapidjson::Value& root, const char* name) {
    const rapidjson::Value* m = memberOf(root, name);

    const int i1 = j.getInt(name, 1);
    const int i2 = j.getInt(name, 2);
    if (i1 == i2) {
        FUZZ_CHECK(m && m->IsNumber() && m->GetDouble() == double(i1),
                   "getInt answered " << i1 << " for no such number");
    }
    const unsigned u1 = j.getUint(name, 1u);
    const unsigned u2 = j.getUint(name, 2u);
    if (u1 == u2) {
        FUZZ_CHECK(m && m->IsNumber() && m->GetDouble() == double(u1),
                   "getUint answered " << u1 << " for no such number");
    }
    FUZZ_CHECK(!m || !m->IsNumber() || std::isfinite(m->GetDouble()) || (i1 != i2 && u1 != u2),
               "a non-finite number read as a number");

    const std::string s1 = j.getString(name, "1");
    const std::string s2 = j.getString(name, "2");
    const bool isText = s1 == s2;
    if (isText) {
        FUZZ_CHECK(m && m->IsString() && s1 == std::string(m->GetString(), m->GetStringLength()),
                   "getString answered no string member");
    }
    const QString q = j.getQString(name, QStringLiteral("\x01"));
    const std::wstring w = j.getWString(name, L"\x01");
    if (isText) {
        FUZZ_CHECK(q == QString::fromUtf8(s1.data(), int(s1.size())), "getQString differs");
        FUZZ_CHECK(w == q.toStdWString(), "getWString differs");
    } else {
        FUZZ_CHECK(q == QStringLiteral("\x01") && w == L"\x01", "a text read from no string");
    }
}

rapidjson::Document parse(const std::string& text, bool exact) {
    rapidjson::Document d;
    if (exact)
        d.Parse<kExactFlags>(text.data(), text.size());
    else
        d.Parse<kReadFlags>(text.data(), text.size());
    return d;
}

// toString writes JSON that reads back to the value and writes the same text again.
std::string checkWritten(const rapidjson::Value& v) {
    rapidjson::Document scratch;
    rapidjson::Value copy(v, scratch.GetAllocator());
    const std::string text = JsonHelper(copy, scratch.GetAllocator()).toString();
    rapidjson::Document back = parse(text, true);
    FUZZ_CHECK(!back.HasParseError(), "toString wrote no JSON: " << fuzz::printable(text));
    if (allFinite(v))
        FUZZ_CHECK(sameValue(back, v),
                   "read back, the text is another value: " << fuzz::printable(text));
    FUZZ_CHECK(JsonHelper(back).toString() == text, "written twice, the texts differ");
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput)
        return 0;
    fuzz::ensureApplication();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    rapidjson::Document d = parse(bytes, false);
    if (d.HasParseError())
        d.SetNull();

    JsonHelper j(d);
    std::vector<std::string> names{"a", "n", "s", "url", "code", ""};
    bool namesFree = true;  // no member name that the adding below uses
    if (d.IsObject()) {
        for (const auto& m : d.GetObject()) {
            namesFree = namesFree && m.name.GetString()[0] != '\x01';
            if (names.size() < 16)
                names.emplace_back(m.name.GetString());
        }
    }
    for (const std::string& name : names)
        checkReaders(j, d, name.c_str());
    checkReaders(j, d, "\x7f-absent");
    FUZZ_CHECK(j.getInt(nullptr, 3) == 3, "a null name read a member");
    checkWritten(d);

    // Members added under names the document does not hold read back as added.
    if ((d.IsObject() && namesFree) || d.IsNull()) {
        fuzz::Input in(data, size);
        const int i = int(in.u32());
        const unsigned u = in.u32();
        const qint64 i64 = qint64(in.u64());
        const QString q = QString::fromUtf8(bytes.data(), int(bytes.size()));
        j.addString("\x01s", bytes.data(), bytes.size())
            .addQString("\x01q", q)
            .addWString("\x01w", q.toStdWString())
            .addInt("\x01i", i)
            .addUint("\x01u", u)
            .addInt64("\x01l", i64);
        rapidjson::Value nested(rapidjson::kObjectType);
        nested.AddMember("x", rapidjson::Value(std::nan("")), d.GetAllocator());
        j.addValue("\x01v", nested);

        const std::string text = checkWritten(d);
        rapidjson::Document back = parse(text, true);
        JsonHelper r(back);
        FUZZ_CHECK(r.getString("\x01s", "") == bytes, "an added text changed");
        FUZZ_CHECK(r.getQString("\x01q", "") == q, "an added QString changed");
        FUZZ_CHECK(r.getWString("\x01w", L"") == q.toStdWString(), "an added wstring changed");
        FUZZ_CHECK(r.getInt("\x01i", i ^ 1) == i, "an added int changed");
        FUZZ_CHECK(r.getUint("\x01u", u ^ 1) == u, "an added unsigned changed");
        const rapidjson::Value* l = memberOf(back, "\x01l");
        FUZZ_CHECK(l && l->IsInt64() && l->GetInt64() == i64, "an added int64 changed");
        const rapidjson::Value* v = memberOf(back, "\x01v");
        FUZZ_CHECK(v && v->IsObject() && memberOf(*v, "x") && memberOf(*v, "x")->IsNull(),
                   "a NaN is not written as null");
    }
    return 0;
}
