// The stand-in client program: sets up a client with a user in a channel, loads roomweb
// by name, as the client does, and shows what the library answers and what it logs
// through the client's logging.
#include <windows.h>

#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "client/testing.h"
#include "farobject/testing.h"
#include "kzbase/testing.h"
#include "lumocefcore/testing.h"

// The host reads that no export answers are asked of the host-access code linked into
// the program; they answer from the same stand-in client as roomweb does.
#include "channelaccess.h"
#include "comroot.h"
#include "hostidentity.h"
#include "propbagreader.h"

namespace {

const char* const kExports[] = {
    "initCef",     "preloadCef",   "initCefWeb",          "createCefWeb",
    "closeCefWeb", "isUsedCefWeb", "flushStorage",        "setPerfomeMonitorInfo",
    "uninitCef",   "Run",          "InitVuzuViveduzeOsr",
};

void showLine(const kzbase::testing::LogLine& line) {
    std::printf("  [log %s] %s(%s:%u) %s: %s\n",
                line.logName.empty() ? "default" : line.logName.c_str(), line.tag.c_str(),
                line.moduleName.c_str(), line.line, line.function.c_str(), line.textUtf8().c_str());
}

constexpr uint64_t kMyUid = 50012345678ull;
constexpr uint32_t kSid = 88001;
constexpr uint32_t kSubSid = 88002;

// One user in the sub-channel of a channel, in a client whose web component is 2.1.2.
client::testing::Client setUpClient() {
    client::testing::Client c = client::testing::installClient();
    c.component->path = L"C:/Lumo/components/com.lumo.quarn2/131330/";
    c.component->dir = c.component->path;
    c.auth->uid = kMyUid;
    c.channel->sid = kSid;
    c.channel->subSid = kSubSid;
    c.channel->asid = 520;
    c.channel->addSubChannel(kSubSid).setUInt32(L"dwTemplateId", 33);
    c.templates->names[33] = L"Entertainment";
    c.users->addUser(kMyUid)
        .setString(L"strNickname", L"Morning Lark")
        .setUInt32(L"dwUinfoJifen", 1200)
        .setUInt32(L"dwPid", kSubSid)
        .setUInt32(L"dwRole", 25);
    c.users->setRole(kMyUid, kSubSid, 25);
    return c;
}

void showHostReads() {
    std::printf("lumoclient: host reads\n");
    try {
        std::printf("  lumo::myUid()          %llu\n",
                    static_cast<unsigned long long>(lumo::myUid()));
        std::printf("  lumo::versionNumber()  %u\n", lumo::versionNumber());
    } catch (const std::exception& e) {
        std::printf("  failed: %s\n", e.what());
    }
    std::printf("  lumo::versionString()  %s\n", qPrintable(lumo::versionString()));
    std::printf("  channel                sid %u, sub-channel %u, number %u, template \"%s\"\n",
                currentSid(), currentSubSid(), currentASid(),
                qPrintable(channelTemplateName(subChannelTemplateId(currentSubSid()))));
    comptr<ILumoChannelUserList> users = channelUserList();
    if (!users)
        return;
    PropBagReader me(users->getUserInfo(currentMyUid()).get());
    std::printf("  own bag                nickname \"%s\", level %lld, may type %s, may speak %s\n",
                qPrintable(QString::fromWCharArray(me.nickname())), me.userLevel(),
                me.isEnableTextInChannel() ? "yes" : "no",
                me.isEnableVoiceInChannel() ? "yes" : "no");
}

template <typename Fn>
Fn exportOf(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void showNodes() {
    for (const auto& node : farobject::testing::nodes()) {
        QStringList names;
        for (QObject* o : node.objects)
            names << (o ? o->objectName() : QStringLiteral("<gone>"));
        std::printf("  node \"%s\" (%s): %s\n", node.nodeName.c_str(), node.transport.c_str(),
                    qPrintable(names.join(QStringLiteral(", "))));
    }
}

void showReports() {
    for (const auto& report : lumocefcore::testing::sentReports()) {
        QStringList fields;
        for (auto it = report.fields.cbegin(); it != report.fields.cend(); ++it)
            fields << it.key() + QStringLiteral("=") + it.value();
        std::printf("  report %s (%s): %s\n", qPrintable(report.eventId), qPrintable(report.source),
                    qPrintable(fields.join(QStringLiteral(", "))));
    }
}

// The client's calls, in the client's order.
void callExports(HMODULE roomweb) {
    auto initCef = exportOf<bool (*)()>(roomweb, "initCef");
    auto setPerfomeMonitorInfo =
        exportOf<void (*)(uint64_t, uint32_t, int64_t, int64_t)>(roomweb, "setPerfomeMonitorInfo");
    auto isUsedCefWeb = exportOf<bool (*)()>(roomweb, "isUsedCefWeb");
    auto flushStorage = exportOf<bool (*)()>(roomweb, "flushStorage");
    auto uninitCef = exportOf<void (*)()>(roomweb, "uninitCef");

    std::printf("lumoclient: initCef()\n");
    std::printf("lumoclient: initCef answered %s\n", initCef() ? "true" : "false");
    showNodes();
    std::printf("lumoclient: setPerfomeMonitorInfo(%llu, 131330, 850, now)\n",
                static_cast<unsigned long long>(kMyUid));
    setPerfomeMonitorInfo(kMyUid, 131330, 850, 0);
    showReports();
    std::printf("lumoclient: isUsedCefWeb answered %s\n", isUsedCefWeb() ? "true" : "false");
    std::printf("lumoclient: flushStorage answered %s\n", flushStorage() ? "true" : "false");
    std::printf("lumoclient: uninitCef()\n");
    uninitCef();
    std::printf("  CEF core calls: %s\n",
                qPrintable(lumocefcore::testing::coreCalls().join(QStringLiteral(", "))));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    kzbase::testing::setLogSink(showLine);
    client::testing::Client client = setUpClient();

    std::printf("lumoclient: loading roomweb.dll\n");
    int namesBefore = kzbase::testing::insertNameIdCalls();
    HMODULE roomweb = LoadLibraryW(L"roomweb.dll");
    if (!roomweb) {
        std::printf("lumoclient: roomweb could not be loaded (error %u)\n", GetLastError());
        return 1;
    }
    char path[MAX_PATH] = {};
    GetModuleFileNameA(roomweb, path, sizeof path);
    std::printf("lumoclient: loaded %s (%d property names registered at load)\n", path,
                kzbase::testing::insertNameIdCalls() - namesBefore);

    int found = 0;
    for (const char* name : kExports) {
        bool present = GetProcAddress(roomweb, name) != nullptr;
        found += present;
        std::printf("  export %-22s %s\n", name, present ? "present" : "missing");
    }
    std::printf("lumoclient: %d of %zu exports present; %zu log lines written at load\n", found,
                sizeof kExports / sizeof kExports[0], kzbase::testing::logLines().size());

    showHostReads();
    callExports(roomweb);

    std::printf("lumoclient: unloading roomweb\n");
    FreeLibrary(roomweb);
    std::printf("lumoclient: unloaded roomweb\n");
    ComRootHolder::release();
    client::testing::resetClient();
    return 0;
}
