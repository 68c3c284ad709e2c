// The channel information object's readers of the web services' replies: the guild
// medals, the logo flag, the slogans and the guild query, each JSON from the network.
// Input: a byte choosing the request (its value modulo 4), then the reply's body.
// Promises: no reply throws or crashes; the medal list never holds two records of one
// id.
#include <QObject>
#include <QSet>
#include <QVariantList>
#include <string>

#include "client/testing.h"
#include "fuzz/support/fuzzing.h"
#include "gexfw/testing.h"
#include "roomweb/channel/lumochannelinformation.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ct::Client client;
    static LumoChannelInformation* information = nullptr;
    if (!information) {
        fuzz::ensureApplication();
        client = ct::ClientBuilder().channel(88001).subChannel(88002, 7).me(50001).install();
        client.channel->addSubChannel(88001)
            .setBool(L"bMedalVioletGolenSession", true)
            .setUInt32(L"dwMedalGrade", 3);
        information = new LumoChannelInformation(nullptr, ::getComRoot());
        QObject::connect(information, &LumoChannelInformation::medalInfoChanged,
                         [](const QVariantList& medals) {
                             QSet<int> ids;
                             for (const QVariant& m : medals) {
                                 const int id = m.toMap().value("nId").toInt();
                                 FUZZ_CHECK(!ids.contains(id), "medal " << id << " twice");
                                 ids.insert(id);
                             }
                         });
    }
    fuzz::Input input(data, size);
    const uint8_t kind = input.byte() % 4;
    const std::string body = input.rest();
    const char* requests[] = {"requestGuildGloaryInfo", "requestSpecialFlagInfo",
                              "http_getSloganInfo", "requestHomePageInfo"};
    gt::reset();
    QMetaObject::invokeMethod(information, requests[kind]);
    gt::HttpAnswer answer;
    answer.body = QByteArray::fromStdString(body);
    FUZZ_CHECK(gt::answerHttp(0, answer), "the request was not made");
    return 0;
}
