// The readers of the client's test INI file.
// Input: the file's bytes.
// Promises: the whole file's text is a JSON object whose members are strings, each
// holding a JSON object of strings; no name appears twice in one object; and each group's
// object is exactly what the reader of one group gives for the member's name.
#include <QFile>
#include <QTemporaryDir>
#include <rapidjson/document.h>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"

namespace {

QVariantMap stringMembers(const rapidjson::Value& object, bool* ok) {
    QVariantMap map;
    *ok = object.IsObject();
    if (!*ok)
        return map;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const QString name =
            QString::fromUtf8(it->name.GetString(), int(it->name.GetStringLength()));
        if (!it->value.IsString() || map.contains(name)) {
            *ok = false;
            return map;
        }
        map.insert(name,
                   QString::fromUtf8(it->value.GetString(), int(it->value.GetStringLength())));
    }
    return map;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    static QTemporaryDir* folder = new QTemporaryDir;
    static int files = 0;
    // A file of its own per input: the INI reader keeps what it read of a path.
    const QString path = QStringLiteral("%1/%2.ini").arg(folder->path()).arg(++files);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const QString json = utility_detail::testIniJson(path);
    const QByteArray utf8 = json.toUtf8();
    rapidjson::Document root;
    root.Parse(utf8.constData(), size_t(utf8.size()));
    FUZZ_CHECK(!root.HasParseError(), "not JSON: " << fuzz::printable(utf8.toStdString()));
    bool ok = false;
    const QVariantMap groups = stringMembers(root, &ok);
    FUZZ_CHECK(ok, "not an object of distinct strings: " << fuzz::printable(utf8.toStdString()));
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        const QByteArray inner = it.value().toString().toUtf8();
        rapidjson::Document group;
        group.Parse(inner.constData(), size_t(inner.size()));
        FUZZ_CHECK(!group.HasParseError(),
                   "group not JSON: " << fuzz::printable(inner.toStdString()));
        const QVariantMap keys = stringMembers(group, &ok);
        FUZZ_CHECK(ok, "group not an object of distinct strings: "
                           << fuzz::printable(inner.toStdString()));
        const QVariantMap alone = utility_detail::testIniGroup(path, it.key());
        FUZZ_CHECK(keys == alone, "the group " << fuzz::printable(it.key().toStdString()) << " of "
                                               << fuzz::printable(utf8.toStdString())
                                               << " reads otherwise alone");
    }
    QFile::remove(path);
    return 0;
}
