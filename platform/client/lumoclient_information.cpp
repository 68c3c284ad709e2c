// "ChannelInformation" and "channelSetting" as a page uses them, driven through their
// meta-objects by name as the JavaScript binding does; the web services' replies come
// from here. It links no code of roomweb.
#include "lumoclient_information.h"

#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

#include "gexfw/testing.h"
#include "lumoclient_channel.h"

namespace ct = client::testing;
namespace gt = gexfw::testing;

namespace {

// Template id the sub-channel switches to. The component id "lumo.template.77" passed to load,
// install_status, install_complete and dependsLoad repeats the same number, so changing one means
// changing the other.
constexpr quint32 kNewTemplate = 77;

// Prints what a page hears of the information object.
class InformationListener : public QObject {
    Q_OBJECT
public slots:
    void onProgress(quint32 progress) { std::printf("  changeTemplateProgress(%u)\n", progress); }
    void onNetStatus(quint32 ping) { std::printf("  netStatusUpdate(%u)\n", ping); }
    // Each medal is read as a map with the keys nId, grade and imageUrl, whatever keys the web
    // reply used. A missing key gives a default QVariant, so it prints as 0 or as an empty text.
    void onMedals(QVariantList medals) {
        QStringList shown;
        for (const QVariant& m : medals) {
            const QVariantMap medal = m.toMap();
            shown << QStringLiteral("%1 grade %2 %3")
                         .arg(medal.value("nId").toInt())
                         .arg(medal.value("grade").toInt())
                         .arg(medal.value("imageUrl").toString());
        }
        std::printf("  medalInfoChanged: %s\n", qPrintable(shown.join(QStringLiteral("; "))));
    }
    void onSlogan(QString text, QString color, QString url) {
        std::printf("  sloganInfoArrived(\"%s\", %s, \"%s\")\n", qPrintable(text),
                    qPrintable(color), qPrintable(url));
    }
    // section('&', 0, 2) keeps fields 0 to 2, that is everything before the third '&'. An address
    // with fewer than three '&' is printed whole.
    void onHomePage(QString url) {
        // The address carries the login ticket: the page gets it, the console only its start.
        std::printf("  homePageInfoArrived(%s...)\n", qPrintable(url.section('&', 0, 2)));
    }
};

// Answers the last request with that tag.
void answerLast(const char* tag, const QByteArray& body) {
    // Scans from the newest request backwards, so only the latest request with that tag is
    // answered and older ones with the same tag stay unanswered. If no request carries the tag,
    // nothing happens. Only the body is set; every other field of the answer keeps its default.
    const QList<gt::HttpCall> calls = gt::httpCalls();
    for (int i = calls.size() - 1; i >= 0; --i) {
        if (calls[i].tag == QLatin1String(tag)) {
            gt::HttpAnswer answer;
            answer.body = body;
            gt::answerHttp(i, answer);
            return;
        }
    }
}

}  // namespace

// Every listener is connected before anything is triggered, so signals emitted during the calls
// below are printed. If either object is missing, the walk returns without output.
void walkInformation(const ct::Client& client, const ct::PageServices& pages) {
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    QObject* information =
        channel ? channel->property("ChannelInformation").value<QObject*>() : nullptr;
    QObject* setting = channel ? channel->property("channelSetting").value<QObject*>() : nullptr;
    if (!information || !setting)
        return;
    InformationListener page;
    QObject::connect(information, SIGNAL(changeTemplateProgress(quint32)), &page,
                     SLOT(onProgress(quint32)));
    QObject::connect(information, SIGNAL(netStatusUpdate(quint32)), &page,
                     SLOT(onNetStatus(quint32)));
    QObject::connect(information, SIGNAL(medalInfoChanged(QVariantList)), &page,
                     SLOT(onMedals(QVariantList)));
    QObject::connect(information, SIGNAL(sloganInfoArrived(QString, QString, QString)), &page,
                     SLOT(onSlogan(QString, QString, QString)));
    QObject::connect(information, SIGNAL(homePageInfoArrived(QString)), &page,
                     SLOT(onHomePage(QString)));

    std::printf("lumoclient: the sub-channel changes to template %u, which loads\n", kNewTemplate);
    // The object is driven through its slot directly. The arguments are the client channel's sid
    // and subSid, then 7, then the new template id.
    QMetaObject::invokeMethod(
        information, "on_channel_templateChanged", Q_ARG(quint32, client.channel->sid),
        Q_ARG(quint32, client.channel->subSid), Q_ARG(quint32, 7), Q_ARG(quint32, kNewTemplate));
    // The component store's template support, as the client hands it out.
    comptr<IUnk> storeService;
    // Each step below checks the previous one, so a missing store service, store interface or
    // template support skips the whole template simulation without error.
    comMgr()->getServiceByName("com.lumo.comstore", storeService);
    void* raw = nullptr;
    comptr<IKZComStore> store;
    if (storeService && storeService->QueryInterface(kz_interface_id<IKZComStore>::text(), &raw))
        store.attach(static_cast<IKZComStore*>(raw));
    comptr<ILumoTemplateSupport> templates;
    raw = nullptr;
    if (store && store->QueryInterface(kz_interface_id<ILumoTemplateSupport>::text(), &raw)) {
        templates.attach(static_cast<ILumoTemplateSupport*>(raw));
        // The downcast relies on the store handing out the testing implementation of
        // ILumoTemplateSupport.
        auto* support = static_cast<ct::TemplateSupport*>(templates.get());
        auto task = ct::make<ct::ComStoreTask>();
        // load registers the task in the Downloading state. It must come before the task's signals
        // are emitted, or nothing would be listening. The status, the completion and dependsLoad
        // with Loaded then play a download through to the end.
        support->load("lumo.template.77", kNewTemplate, ILumoTemplateSupport::Downloading,
                      task.get());
        emit task->install_status("lumo.template.77", 2, 4, 4);
        emit task->install_complete("lumo.template.77", 0, "/lumo/comstore/77/");
        support->dependsLoad("lumo.template.77", kNewTemplate, 5, 5, ILumoTemplateSupport::Loaded);
    }

    std::printf("lumoclient: the client measures the network delay: 100, 104, 119 ms\n");
    // Each delay is delivered as its own measurement, in this order.
    for (uint32_t ping : {100u, 104u, 119u})
        client.channel->deliverPing(ping);

    std::printf("lumoclient: a violet guild of grade 12; the page asks for medals and slogans\n");
    // The sub-channel's bag gets the violet-medal flag and grade 12 before the request, so
    // requestGuildGloaryInfo can read them when it builds its request.
    client.channel->addSubChannel(client.channel->sid)
        .setBool(L"bMedalVioletGolenSession", true)
        .setUInt32(L"dwMedalGrade", 12);
    QMetaObject::invokeMethod(information, "requestGuildGloaryInfo");
    // The reply is given right after the call, which relies on the request having been recorded
    // synchronously under the tag "medal_type".
    answerLast("medal_type", R"({"code":"0","data":[{"mid":"5","level":"2","pic11":"m5.png"},)"
                             R"({"mid":"9","level":"1","pic11":"m9.png","name":"Star"}]})");
    QMetaObject::invokeMethod(information, "requestAdvertisementsInfo");
    answerLast(
        "channelSlogan",
        R"([{"channelOfficeSlogan":{"text":"Welcome!","color":"#f80","targetURL":"https://www.lumo.example/news"}}])");

    std::printf("lumoclient: the page asks for the home page; the channel has no guild\n");
    // The ticket service is switched to answer in place only around the home-page request. It is
    // reset afterwards, so later requests get the default behaviour.
    auto* tickets = static_cast<ct::ZabTicket*>(pages.zabTicket.get());
    tickets->answersInside = true;
    tickets->answerInside = L"TICKET";
    QMetaObject::invokeMethod(information, "requestHomePageInfo");
    // The reply echoes the channel's sid with guild 0, which is the "no guild" case this step
    // shows.
    answerLast("guildauth",
               QStringLiteral(R"({"sid":%1,"guild":0})").arg(client.channel->sid).toUtf8());
    tickets->answersInside = false;

    std::printf(
        "lumoclient: the settings page saves the channel's name, microphone time and "
        "limit\n");
    // Cleared first, so the printed list holds only what applySetting made the settings bag do.
    client.manager->calls.clear();
    bool applied = false;
    QMetaObject::invokeMethod(setting, "applySetting", Q_RETURN_ARG(bool, applied),
                              Q_ARG(QVariantMap, (QVariantMap{{"sid", client.channel->sid},
                                                              {"name", "Morning Hall"},
                                                              {"maixuTime", 30},
                                                              {"isLimit", true}})));
    std::printf("  applySetting = %s; the client applied %s\n", applied ? "true" : "false",
                qPrintable(client.manager->calls.calls().join(QStringLiteral(", "))));
}

#include "lumoclient_information.moc"
