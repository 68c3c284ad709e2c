// The Utility object's test INI file and graphics capability file.
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStringList>

#include "kzutility/appdatapath.h"
#include "kzutility/ufile.h"
#include "kzutility/xmldocument.h"
#include "roomweb/core/boundary.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/core/lumoutils.h"
#include "roomweb/pages/lumoutilityapi.h"
#include "roomweb/pages/lumoutilityapi_files_p.h"
#include "roomweb/pages/lumoutilityapi_p.h"

namespace {

constexpr char kGraphicsTag[] = "RazaRuzizid";

// The INI reader takes a value with commas for a list; pages get the text back.
QString iniText(const QVariant& value) {
    return value.type() == QVariant::StringList ? value.toStringList().join(QLatin1Char(','))
                                                : value.toString();
}

// The INI reader takes the bytes of group and key names for Latin-1; the file is UTF-8,
// read like its values (bytes that are no UTF-8 become U+FFFD). A name holding escaped
// characters beyond Latin-1 stays as the reader has it.
QString nameFromIni(const QString& name) {
    for (QChar c : name) {
        if (c.unicode() > 0xFF)
            return name;
    }
    const QByteArray bytes = name.toLatin1();
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// A page's group name as the INI reader knows it: the group that pages see under that
// name, else the name's UTF-8 bytes as the reader takes them (a subgroup's path too).
QString nameForIni(const QSettings& settings, const QString& name) {
    for (const QString& group : settings.childGroups()) {
        if (nameFromIni(group) == name)
            return group;
    }
    const QByteArray bytes = name.toUtf8();
    return QString::fromLatin1(bytes.constData(), bytes.size());
}

// A string member with the name's and the text's UTF-8 bytes, a NUL among them too.
void addText(rapidjson::Document& object, const QString& name, const QByteArray& text) {
    const QByteArray utf8 = name.toUtf8();
    rapidjson::Document::AllocatorType& allocator = object.GetAllocator();
    object.AddMember(
        rapidjson::Value(utf8.constData(), rapidjson::SizeType(utf8.size()), allocator),
        rapidjson::Value(text.constData(), rapidjson::SizeType(text.size()), allocator), allocator);
}

bool fileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// One number of the capability file: the element's text, `fallback` when it is empty;
// 0 when it is not a decimal number.
quint32 capabilityValue(const KZXmlDocument& document, const QString& device, const char* name,
                        const char* fallback) {
    QString text = QString::fromStdWString(document.query(
        QStringLiteral("dxchecker/%1/%2").arg(device, QLatin1String(name)).toStdWString()));
    if (text.isEmpty())
        text = QLatin1String(fallback);
    quint32 value = 0;
    return lumo::parseDecimal(text, value) ? value : 0;
}

// The answer for "d3d9" or "d3d11", logged under the asking member's name. A missing or
// unreadable file counts as capable: the checker writes one only to say otherwise.
bool capable(const char* device, const char* member, const char* function) {
    KZXmlDocument document;
    document.loadFromFile(AppDataPath::GetMainframePath() + L"dxchecker.xml");
    if (!document.isValid()) {
        LogRecord(kGraphicsTag, 1, __FILE__, __LINE__, function, moduleLog())
            << "error, reader not valid";
        return true;
    }
    const QString d = QLatin1String(device);
    const quint32 sharedHandle = capabilityValue(document, d, "sharedHandle", "1");
    const quint32 shaderYUV = capabilityValue(document, d, "shaderYUV", "0");
    const quint32 support = capabilityValue(document, d, "support", "0");
    const quint32 forceDisable = capabilityValue(document, d, "forceDisable", "0");
    const bool result = sharedHandle != 0 && forceDisable == 0;
    LogRecord(kGraphicsTag, 1, __FILE__, __LINE__, function, moduleLog())
        << member << "=" << int(result) << ", sharedHandle=" << sharedHandle
        << ", shaderYUV=" << shaderYUV << ", support=" << support
        << ", forceDisable=" << forceDisable;
    return result;
}

}  // namespace

QVariantMap utility_detail::testIniGroup(const QString& path, const QString& group) {
    if (!fileExists(path))
        return {};
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("utf-8");
    QVariantMap values;
    settings.beginGroup(nameForIni(settings, group));
    for (const QString& key : settings.allKeys()) {
        const QString name = nameFromIni(key);
        if (!values.contains(name))
            values.insert(name, iniText(settings.value(key, QString())));
    }
    settings.endGroup();
    return values;
}

QString utility_detail::testIniJson(const QString& path) {
    if (!fileExists(path))
        return QString();
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("utf-8");
    rapidjson::Document root(rapidjson::kObjectType);
    QSet<QString> groups;
    for (const QString& group : settings.childGroups()) {
        const QString groupName = nameFromIni(group);
        if (groups.contains(groupName))
            continue;
        groups.insert(groupName);
        rapidjson::Document members(rapidjson::kObjectType);
        QSet<QString> keys;
        settings.beginGroup(group);
        for (const QString& key : settings.allKeys()) {
            const QString name = nameFromIni(key);
            if (keys.contains(name))
                continue;
            keys.insert(name);
            addText(members, name, iniText(settings.value(key, QString())).toUtf8());
        }
        settings.endGroup();
        addText(root, groupName, QByteArray::fromStdString(JsonHelper(members).toString()));
    }
    return QString::fromStdString(JsonHelper(root).toString());
}

QString LumoUtilityApi::testiniPath() const {
    return QString::fromStdWString(kzutility::ufile::getTestConfigFilePath());
}

QVariantMap LumoUtilityApi::getTestIniInfo(QString contentKey) {
    return utility_detail::testIniGroup(testiniPath(), contentKey);
}

// RoomwebApp asks this by name for every browser it makes.
QString LumoUtilityApi::getTestIniAllInfo() {
    return lumo::guarded("LumoUtilityApi::getTestIniAllInfo", QString(),
                         [this] { return utility_detail::testIniJson(testiniPath()); });
}

bool LumoUtilityApi::isDX9Supported() {
    return capable("d3d9", "isDX9Supported", "LumoUtilityApi::isDX9Supported");
}

bool LumoUtilityApi::isDX11Supported() {
    return capable("d3d11", "isDX11Supported", "LumoUtilityApi::isDX11Supported");
}
