// The broadcaster bridge's reading of texts from the channel's links, which any program
// that finds the link's window may send.
// Input: one byte of settings (bit 0: a publication runs, bit 1: the broadcaster's name is
// set), then texts, one per line, each delivered as the links deliver it.
// Promises: nothing escapes the links' signal; a text arrives as a command exactly when it
// is JSON nested no deeper than 256 arrays and objects; every text sent is a compact JSON
// object whose first member "cmd" names one of the bridge's five answers, and goes to the
// broadcaster's link only, and nothing is sent while no broadcaster is named; a login
// answer goes out only for a cookie a text asked about, and the ticket is never logged.
#include <QObject>
#include <QByteArray>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "client/testing.h"
#include "fuzz/support/fuzzing.h"
#include "fuzz/support/jsondepth.h"
#include "kzbase/testing.h"
#include "roomweb/core/ipctextlinks.h"
#include "roomweb/core/jsonhelper.h"
#include "roomweb/friend/logic/lumoanchorlogic.h"

namespace ct = client::testing;

namespace {

const std::wstring kTicket = L"TICKET-0f3a";

class Links : public QObject, public IpcTextLinks {
    Q_OBJECT
    Q_INTERFACES(IpcTextLinks)
public:
    void sendIpcMessage(QString clientApp, QString msg) override {
        sent.push_back({clientApp, msg.toStdString()});
    }
    void deliver(const QString& text) { emit ipcCopydataMessage(text); }

    std::vector<std::pair<QString, std::string>> sent;

signals:
    void ipcCopydataMessage(const QString& msg);
};

struct Setup {
    Setup() {
        fuzz::ensureApplication();
        client = ct::ClientBuilder().channel(88001).subChannel(88002, 7).me(50001).install();
        ticket = ct::make<ct::ZabTicket>();
        ticket->answersInside = true;
        ticket->answerInside = kTicket;
        ct::setServiceInterface<ILumoZABTicket>("com.lumo.commoncomponentlevelservice", ticket);
    }
    ct::Client client;
    comptr<ct::ZabTicket> ticket;
};

bool isAnswer(const std::string& cmd) {
    for (const char* known : {"initChannelReq", "queryChannelInfoResp", "queryPublishInfoResp",
                              "queryLoginInfoResp", "expectCameraResolutionReq"}) {
        if (cmd == known)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    kzbase::testing::clearLog();
    fuzz::Input input(data, size);
    const uint8_t settings = input.byte();
    const std::string rest = input.rest();

    Links links;
    auto bridge = std::make_unique<LumoAnchorLogic>();
    bridge->setIpcCopyData(&links);
    bridge->setClientName(QStringLiteral("caster"));
    if (settings & 1)
        bridge->publishVideo(true, LumoAnchorLogic::kCameraName);
    if (!(settings & 2))
        bridge->setClientName(QString());
    links.sent.clear();
    size_t arrived = 0;
    QObject::connect(bridge.get(), &LumoAnchorLogic::commandArrived, bridge.get(),
                     [&](std::string, const rapidjson::Document&) { ++arrived; });
    size_t loginQuestions = 0;
    for (const std::string& line :
         fuzz::lines(reinterpret_cast<const uint8_t*>(rest.data()), rest.size())) {
        if (line.find("queryLoginInfoReq") != std::string::npos)
            ++loginQuestions;
        const QString text = QString::fromUtf8(line.data(), int(line.size()));
        arrived = 0;
        links.deliver(text);
        const QByteArray bytes = text.toUtf8();
        rapidjson::Document reference;
        const bool readable =
            fuzz::isAcceptedJson(reference, bytes.constData(), size_t(bytes.size()));
        FUZZ_CHECK(arrived == (readable ? 1u : 0u),
                   "arrived " << arrived << " times: " << fuzz::printable(line));
    }

    size_t logins = 0;
    for (const auto& [to, text] : links.sent) {
        FUZZ_CHECK(to == QLatin1String("caster") && (settings & 2),
                   "sent to \"" << to.toStdString() << "\"");
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        FUZZ_CHECK(!document.HasParseError() && document.IsObject() &&
                       document.MemberBegin() != document.MemberEnd(),
                   "not an object: " << text);
        const auto& first = *document.MemberBegin();
        FUZZ_CHECK(std::string(first.name.GetString()) == "cmd" && first.value.IsString() &&
                       isAnswer(first.value.GetString()),
                   "first member: " << text);
        FUZZ_CHECK(JsonHelper(document).toString() == text, "not compact: " << text);
        if (std::string(first.value.GetString()) == "queryLoginInfoResp") {
            ++logins;
            FUZZ_CHECK(settings & 2, "a ticket without the broadcaster's name");
        }
    }
    FUZZ_CHECK(logins <= loginQuestions, logins << " tickets for " << loginQuestions);
    // The incoming texts are logged as they came, so only a ticket that no text carried
    // counts.
    if (rest.find("TICKET-0f3a") != std::string::npos)
        return 0;
    for (const auto& line : kzbase::testing::logLines())
        FUZZ_CHECK(line.textUtf8().find("TICKET-0f3a") == std::string::npos,
                   "ticket logged: " << line.textUtf8());
    return 0;
}

#include "anchor_message_fuzz.moc"
