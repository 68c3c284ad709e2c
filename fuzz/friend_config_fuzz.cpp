// The friend module's "debug.json", read from the template folder of a client's web
// component, with any content.
// Input: the file's bytes.
// Promises: a file that is not JSON, or nested deeper than 256, leaves the record as it
// was; otherwise each flag is its member's value when that is an integer within int, else
// its default ("video_test" defaulting to "server_test"), JyTest is set by the texts "1",
// "true" and "True" only, and the pages kept are trimmed, at most one per element of
// "pop_urls"; no nesting depth of the file exhausts the stack.
#include <rapidjson/document.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "client/testing.h"
#include "fuzz/support/fuzzing.h"
#include "fuzz/support/jsondepth.h"
#include "kzbase/testing.h"
#include "roomweb/friend/module/friendconfig.h"

namespace ct = client::testing;

namespace {

struct Fixture {
    Fixture() {
        fuzz::ensureApplication();
        const QString component = root.path() + "/components/com.lumo.quarn2/131330/";
        QDir().mkpath(component);
        QDir().mkpath(root.path() + "/components/com.lumo.template.razaruzizid/");
        debugFile = root.path() + "/components/com.lumo.template.razaruzizid/debug.json";
        client = ct::ClientBuilder().component(component.toStdWString()).install();
    }
    QTemporaryDir root;
    QString debugFile;
    ct::Client client;
};

Fixture& fixture() {
    static Fixture* c = new Fixture;  // for the life of the process
    return *c;
}

int flag(const rapidjson::Document& d, const char* name, int fallback) {
    if (!d.IsObject())
        return fallback;
    auto it = d.FindMember(name);
    return it != d.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : fallback;
}

bool jyTest(const rapidjson::Document& d) {
    if (!d.IsObject())
        return false;
    auto it = d.FindMember("JyTest");
    if (it == d.MemberEnd() || !it->value.IsString())
        return false;
    const std::string text(it->value.GetString(), it->value.GetStringLength());
    return text == "1" || text == "true" || text == "True";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& c = fixture();
    kzbase::testing::clearLog();  // the client keeps every line written
    {
        QFile file(c.debugFile);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write");
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    mf::GlobalConfig before;
    before.ServerTest = before.VideoTest = before.LogLogic = before.LogRecv = 7;
    before.LogSend = before.LogApi = before.LogIpc = 7;
    before.JyTest = true;
    mf::GConfig = before;
    mf::config::init();
    const mf::GlobalConfig& after = mf::GConfig;

    rapidjson::Document d;
    if (!fuzz::isAcceptedJson(d, reinterpret_cast<const char*>(data), size)) {
        FUZZ_CHECK(
            after.ServerTest == 7 && after.LogRecv == 7 && after.JyTest && after.PopUrls.isEmpty(),
            "record changed by a file that is not JSON or too deep");
        return 0;
    }
    const int serverTest = flag(d, "server_test", 0);
    FUZZ_CHECK(after.ServerTest == serverTest, after.ServerTest << " " << serverTest);
    FUZZ_CHECK(after.VideoTest == flag(d, "video_test", serverTest), after.VideoTest);
    FUZZ_CHECK(after.LogLogic == flag(d, "log_logic", 0), after.LogLogic);
    FUZZ_CHECK(after.LogRecv == flag(d, "log_recv", 0), after.LogRecv);
    FUZZ_CHECK(after.LogSend == flag(d, "log_send", 0), after.LogSend);
    FUZZ_CHECK(after.LogApi == flag(d, "log_api", 0), after.LogApi);
    FUZZ_CHECK(after.LogIpc == flag(d, "log_ipc", 0), after.LogIpc);
    FUZZ_CHECK(after.JyTest == jyTest(d), after.JyTest);
    int elements = 0;
    if (d.IsObject()) {
        auto urls = d.FindMember("pop_urls");
        if (urls != d.MemberEnd() && urls->value.IsArray())
            elements = int(urls->value.Size());
    }
    FUZZ_CHECK(after.PopUrls.size() <= elements, after.PopUrls.size() << " of " << elements);
    for (auto it = after.PopUrls.cbegin(); it != after.PopUrls.cend(); ++it) {
        FUZZ_CHECK(it.key() == it.key().trimmed(), fuzz::printable(it.key().toStdString()));
        FUZZ_CHECK(it.value() == it.value().trimmed(), fuzz::printable(it.value().toStdString()));
    }
    return 0;
}
