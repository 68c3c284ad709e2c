// The channel's user search as a page uses it, driven through its meta-object by name as
// the JavaScript binding does. It links no code of roomweb.
#include "lumoclient_search.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <cstdio>

#include "gexfw/testing.h"
#include "lumoclient_channel.h"

namespace {

class SearchListener : public QObject {
    Q_OBJECT
public:
    // Quit by onHuge, so each awaitHuge returns on the next hugeChannelSearchFinished.
    QEventLoop loop;
public slots:
    void onFound(QVariantList data) {
        std::printf("  searchFinished(%s)\n", qPrintable(shown(data)));
    }
    void onUnchanged() { std::printf("  resultNoChanged()\n"); }
    void onHuge(QByteArray ids, QVariantList data, quint32 resCode) {
        std::printf("  hugeChannelSearchFinished(\"%s\", %s, %u)\n", ids.constData(),
                    qPrintable(shown(data)), resCode);
        loop.quit();
    }
};

// Waits for the next hugeChannelSearchFinished, at most two seconds.
void awaitHuge(SearchListener& page) {
    // The timer quits the same loop, so a wait with no signal ends after two seconds.
    QTimer::singleShot(2000, &page.loop, &QEventLoop::quit);
    page.loop.exec();
}

void searchFor(QObject* search, const char* keyword) {
    std::printf("lumoclient: the page searches \"%s\"\n", keyword);
    QMetaObject::invokeMethod(search, "searchByKeyword",
                              Q_ARG(QString, QString::fromUtf8(keyword)));
}

}  // namespace

void walkUserSearch(const client::testing::Client& client) {
    QObject* lumo = entryRoot();
    QObject* channel = lumo ? lumo->property("Channel").value<QObject*>() : nullptr;
    QObject* search = channel ? channel->property("ChannelUserSearch").value<QObject*>() : nullptr;
    if (!search)
        return;

    std::printf(
        "lumoclient: the channel gains members \"xzhang\", \"ZHANG\", \"张大\" and \"q\" "
        "(public number 512345)\n");
    // Setting dwPid to the current sub-channel's sid puts each new member in the sub-channel the
    // client is in.
    const uint32_t subSid = client.channel->subSid;
    client.users->addUser(50021).setString(L"strNickname", L"xzhang").setUInt32(L"dwPid", subSid);
    client.users->addUser(50022)
        .setString(L"strNickname", L"ZHANG")
        .setUInt32(L"dwRole", 100)
        .setUInt32(L"dwPid", subSid);
    client.users->addUser(50023).setString(L"strNickname", L"张大").setUInt32(L"dwPid", subSid);
    client.users->addUser(50024)
        .setString(L"strNickname", L"q")
        .setUInt64(L"dwLumoId", 512345)
        .setUInt32(L"dwPid", subSid);
    SearchListener page;
    QObject::connect(search, SIGNAL(searchFinished(QVariantList)), &page,
                     SLOT(onFound(QVariantList)));
    QObject::connect(search, SIGNAL(resultNoChanged()), &page, SLOT(onUnchanged()));
    QObject::connect(search, SIGNAL(hugeChannelSearchFinished(QByteArray, QVariantList, quint32)),
                     &page, SLOT(onHuge(QByteArray, QVariantList, quint32)));
    // The same keyword twice in a row, then digits found only inside 50024's public number 512345.
    searchFor(search, "zhang");
    searchFor(search, "zhang");
    searchFor(search, "2345");

    std::printf(
        "lumoclient: as in a huge channel, the page asks the client's servers for "
        "\"zhang\"; they find 50023 and 50022\n");
    // Cleared so that only the requests made by hugeChannelSearch are printed.
    client.channel->calls.clear();
    QMetaObject::invokeMethod(search, "hugeChannelSearch", Q_ARG(QString, QStringLiteral("zhang")));
    for (const QString& call : client.channel->calls.calls())
        std::printf("  the client was asked %s\n", qPrintable(call));
    // The answer arrives through the client's native callback, with code 0 here.
    client.channel->searchResult()({50023, 50022}, L"zhang", 0);
    awaitHuge(page);
    std::printf("lumoclient: the servers answer 50021 with code 3\n");
    // The box count is taken first, so only boxes shown after the code-3 answer are printed.
    const int boxes = gexfw::testing::shownBoxes().size();
    client.channel->searchResult()({50021}, L"zhang", 3);
    awaitHuge(page);
    for (const gexfw::testing::ShownBox& box : gexfw::testing::shownBoxes().mid(boxes))
        std::printf("  message box \"%s\": \"%s\"\n", qPrintable(box.title), qPrintable(box.text));
    std::printf("lumoclient: 50022 changes the nick to \"ZHANG SAN\"\n");
    // After the nick changes, the walk waits for another hugeChannelSearchFinished, at most two
    // seconds.
    client.users->users.at(50022)->setString(L"strNickname", L"ZHANG SAN");
    awaitHuge(page);
    // The four members are removed, so later walks do not find them.
    for (uint64_t uid : {50021, 50022, 50023, 50024})
        client.users->removeUser(uid);
}

#include "lumoclient_search.moc"
