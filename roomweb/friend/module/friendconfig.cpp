/*
 * Reads the optional "debug.json" of the friend template folder into the process-wide GConfig
 * record, then logs the record and the version and fixes the rank service's id. init finds the
 * path, which is empty when the folder lookup throws, and reads the file. Only a file that opens
 * and parses as JSON leads to readProductVersion and readMembers, so a missing or broken file
 * leaves GConfig as it was. The product version comes from the client's common service, and the
 * other members come from the file.
 */
#include "roomweb/friend/module/friendconfig.h"

#include <rapidjson/document.h>

#include <QByteArray>
#include <QFile>
#include <exception>
#include <string>

#include "client/commonservice.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/core/logrecord.h"
#include "roomweb/friend/constant/friendlog.h"
#include "roomweb/friend/constant/serviceconfig.h"
#include "roomweb/friend/protocol/friend_common.pb.h"
#include "roomweb/host/comservice.h"
#include "roomweb/host/hostidentity.h"

namespace mf {

// The one record shared by the whole module; readers see the member defaults until a file is read.
GlobalConfig GConfig;

namespace config {

namespace {

// The file's path; empty when the client gives no component information, so that no
// "debug.json" of the current folder is read instead.
QString debugFilePath() {
    try {
        return com_service::friendTemplateDir() + QStringLiteral("debug.json");
    } catch (const std::exception&) {
        return {};  // the lookup has logged it
    }
}

// Zero marks a version the lookup could not give, so init's log line is still written.
uint32_t versionNumberOrZero() {
    try {
        return lumo::versionNumber();
    } catch (const std::exception&) {
        return 0;  // the lookup has logged it
    }
}

void readProductVersion() {
    // Without the common service InternalTest keeps whatever value it had before.
    comptr<ILumoConfig> config = getServiceInterface<ILumoConfig>(
        com_service::getComRoot(), com_service::kServiceNames[com_service::CommonService]);
    if (!config)
        return;
    const QString version = QString::fromStdWString(config->getText(L"ProductVersion"));
    LUMO_LOG(kFriendTag, 1) << "ProductVersion=" << version;
    // An empty version text counts the same as the marker text, so a client without the entry is
    // treated as an internal test.
    GConfig.InternalTest = version.isEmpty() || version == QStringLiteral(u"内测");
}

// Only these three exact texts switch JyTest on; texts such as "TRUE" or "yes", or a missing key,
// leave it false.
bool isJyTestText(const std::string& text) {
    return text == "1" || text == "true" || text == "True";
}

void readPopUrls(rapidjson::Value& urls, JsonHelper::Allocator& allocator) {
    if (!urls.IsArray())
        return;
    for (rapidjson::Value& element : urls.GetArray()) {
        const JsonHelper entry(element, allocator);
        const QString release = entry.getQString("release", QString());
        const QString test = entry.getQString("test", QString());
        // Entries missing either side are skipped. PopUrls is never cleared here, so a second read
        // adds to the earlier entries, and a repeated release page replaces its test page.
        if (release.isEmpty() || test.isEmpty())
            continue;
        LUMO_LOG(kFriendTag, 1) << u"内嵌页本地配置:" << release << " =>" << test;
        GConfig.PopUrls.insert(release.trimmed(), test.trimmed());
    }
}

void readMembers(rapidjson::Document& document) {
    const JsonHelper json(document);
    // Every numeric member is written on each read, so a key missing from the file sets the member
    // back to 0, including a ServerTest that setTestServer had turned on.
    GConfig.ServerTest = json.getInt("server_test", 0);
    // The default is the server_test value just read: {"server_test":1} with no video_test gives
    // VideoTest 1.
    GConfig.VideoTest = json.getInt("video_test", GConfig.ServerTest);
    GConfig.LogLogic = json.getInt("log_logic", 0);
    GConfig.LogRecv = json.getInt("log_recv", 0);
    GConfig.LogSend = json.getInt("log_send", 0);
    GConfig.LogApi = json.getInt("log_api", 0);
    GConfig.LogIpc = json.getInt("log_ipc", 0);
    GConfig.JyTest = isJyTestText(json.getString("JyTest", std::string()));
    // FindMember needs an object, so a file whose top level is an array or a scalar gives no pop
    // urls.
    if (document.IsObject()) {
        auto urls = document.FindMember("pop_urls");
        if (urls != document.MemberEnd())
            readPopUrls(urls->value, document.GetAllocator());
    }
}

void readDebugFile(const QString& path) {
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that is absent or cannot be opened leaves GConfig untouched, InternalTest included.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    file.close();
    rapidjson::Document document;
    if (!lumo::parseJsonDocument(document, bytes.constData(), size_t(bytes.size()))) {
        LUMO_LOG(kFriendTag, 1) << u"json 解析配置文件错误. ";
        return;
    }
    // The product version is read only when the debug file parsed.
    readProductVersion();
    readMembers(document);
}

}  // namespace

void init() {
    const QString path = debugFilePath();
    LUMO_LOG(kFriendTag, 1) << "debugFile=" << path;
    readDebugFile(path);
    LUMO_LOG(kFriendTag, 1) << "friend version=" << versionNumberOrZero() << "("
                            << lumo::versionString() << ")";
    LUMO_LOG(kFriendTag, 1) << "friend init GConfig(C++):"
                            << "ServerTest=" << GConfig.ServerTest << ", "
                            << "LogLogic=" << GConfig.LogLogic << ", "
                            << "LogRecv=" << GConfig.LogRecv << ", "
                            << "LogSend=" << GConfig.LogSend << ", ";
    // Runs last, once the file has been read and the record logged.
    service::rankServiceId();
}

void setTestServer() {
    LUMO_LOG(kFriendTag, 1) << "entrance.";
    // A later init that reads a file without "server_test" sets this back to 0.
    GConfig.ServerTest = 1;
}

bool isTestServer() {
    return GConfig.ServerTest != 0;
}

void fillPlatformInfo(qes::common::PlatformInfo* info) {
    // A null record is ignored.
    if (!info)
        return;
    info->set_platform(qes::common::kPlatformPC);
    info->set_channel(std::to_string(1000));
    info->set_version(80001);
}

}  // namespace config

}  // namespace mf
