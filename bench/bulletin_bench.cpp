// The bulletin's feed replies of 500 items: the advertisements read, stably sorted by
// priority and made into the page's list, and the live shows read and made into theirs,
// each next to loading the same body with the JSON reader and one walk that reads each
// item's members (for the advertisements both the three that the page shows and all four).
// Bound: the path within 1.5 times its walk.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include "bench/sidebyside.h"
#include "kzutility/json.h"
#include "roomweb/messaging/bulletinreplies.h"

namespace {

constexpr int kItems = 500;

QByteArray adsBody() {
    QByteArray body = R"({"code":0,"data":[)";
    for (int i = 0; i < kItems; ++i) {
        if (i)
            body += ',';
        body +=
            QStringLiteral(R"({"priority":"%1","img":"https://img.lumo.example/ad/%2.png",)"
                           R"("link":"https://www.lumo.example/ad/%2","text":"Advertisement %2"})")
                .arg((i * 7) % 11)
                .arg(i)
                .toUtf8();
    }
    return body + "]}";
}

QByteArray liveBody() {
    QByteArray body = R"({"code":0,"interval":"120","data":[)";
    for (int i = 0; i < kItems; ++i) {
        if (i)
            body += ',';
        body +=
            QStringLiteral(R"({"sid":"%1","ssid":"%2","users":"%3",)"
                           R"("thumb":"https://img.lumo.example/live/%1.jpg","frontTag":"Hot"})")
                .arg(80000 + i)
                .arg(90000 + i)
                .arg(i * 13)
                .toUtf8();
    }
    return body + "]}";
}

// Loads the body and reads the named members of every element of "data".
template <size_t N>
size_t walk(const QByteArray& body, const wchar_t* const (&members)[N]) {
    KZJsonDocument document;
    document.loadFromData(body);
    const KZJsonObject data = document.rootObject().child(L"data");
    size_t total = 0;
    const int count = data.childCount();
    for (int i = 0; i < count; ++i) {
        const KZJsonObject item = data.child(i);
        for (const wchar_t* member : members)
            total += item.get(member).size();
    }
    return total;
}

// The path: the reply read, sorted and made into the page's list.
void adsForPage(const QByteArray& body) {
    QVector<lumo::bulletin::AdItem> items;
    lumo::bulletin::readAdvertisements(body, items);
    benchmark::DoNotOptimize(lumo::bulletin::advertisementsForPage(items));
}

void BM_BulletinAds500_vsJsonWalk(benchmark::State& state) {
    const QByteArray body = adsBody();
    static const wchar_t* const kMembers[] = {L"img", L"link", L"text"};
    bench::sideBySide(
        state, 1, [&] { adsForPage(body); },
        [&] { benchmark::DoNotOptimize(walk(body, kMembers)); });
}
BENCHMARK(BM_BulletinAds500_vsJsonWalk)->UseManualTime();

// The same path next to a walk that reads every member of an advertisement, the priority
// included, which the path needs for its sort.
void BM_BulletinAds500_vsJsonWalkAllMembers(benchmark::State& state) {
    const QByteArray body = adsBody();
    static const wchar_t* const kMembers[] = {L"priority", L"img", L"link", L"text"};
    bench::sideBySide(
        state, 1, [&] { adsForPage(body); },
        [&] { benchmark::DoNotOptimize(walk(body, kMembers)); });
}
BENCHMARK(BM_BulletinAds500_vsJsonWalkAllMembers)->UseManualTime();

void BM_BulletinLive500_vsJsonWalk(benchmark::State& state) {
    const QByteArray body = liveBody();
    static const wchar_t* const kMembers[] = {L"sid", L"ssid", L"users", L"thumb", L"frontTag"};
    bench::sideBySide(
        state, 1,
        [&] {
            const lumo::bulletin::LiveReply reply = lumo::bulletin::readLiveShows(body);
            benchmark::DoNotOptimize(lumo::bulletin::liveShowsForPage(reply.items));
        },
        [&] { benchmark::DoNotOptimize(walk(body, kMembers)); });
}
BENCHMARK(BM_BulletinLive500_vsJsonWalk)->UseManualTime();

}  // namespace
