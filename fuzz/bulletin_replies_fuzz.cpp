// What the bulletin panel reads from outside: the advertisement, card-background and
// live-recommendation replies, the user-information reply with the card user's avatar,
// and the stored list of closed sub-channels.
// Input: one byte choosing the reader, then the reply's body or the stored text.
// Promises: an advertisement reply gives 0 with one item per element of "data", or an
// error other than 0; a live reply that refreshes asks for a period of a minute to a day
// and gives at most one show per element; a stored list gives at most 50 pairs, which
// read back the same once written; nothing nested however deeply exhausts the stack.
#include <QByteArray>
#include <QString>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "kzutility/json.h"
#include "roomweb/messaging/bulletinreplies.h"

namespace b = lumo::bulletin;

namespace {

int dataElements(const QByteArray& body) {
    KZJsonDocument document;
    if (!document.loadFromData(body))
        return 0;
    return document.rootObject().child(L"data").childCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const uint8_t reader = input.byte() % 5;
    const std::string rest = input.bytes(input.remaining());
    const QByteArray body = QByteArray::fromStdString(rest);
    switch (reader) {
        case 0: {
            QVector<b::AdItem> items;
            const int code = b::readAdvertisements(body, items);
            if (code == 0) {
                FUZZ_CHECK(items.size() == dataElements(body),
                           items.size() << " items of " << dataElements(body) << " elements");
                FUZZ_CHECK(b::advertisementsForPage(items).size() == items.size(),
                           "page list size");
            } else {
                FUZZ_CHECK(items.isEmpty(), "items despite error " << code);
            }
            break;
        }
        case 1: {
            b::CardBackground background;
            b::readCardBackground(body, background);
            break;
        }
        case 2: {
            const b::LiveReply reply = b::readLiveShows(body);
            if (reply.outcome == b::LiveReply::Refresh)
                FUZZ_CHECK(
                    reply.periodMs >= b::kMinLivePeriodMs && reply.periodMs <= b::kMaxLivePeriodMs,
                    "period " << reply.periodMs);
            FUZZ_CHECK(reply.items.size() <= dataElements(body), reply.items.size() << " shows");
            FUZZ_CHECK(b::liveShowsForPage(reply.items).size() == reply.items.size(),
                       "page list size");
            break;
        }
        case 3: {
            b::UserLogo logo;
            b::readUserLogo(rest, logo);
            break;
        }
        default: {
            const b::ClosedChannels pairs = b::parseClosedChannels(QString::fromUtf8(body));
            FUZZ_CHECK(pairs.size() <= b::kMaxClosedChannels, pairs.size() << " pairs");
            FUZZ_CHECK(b::parseClosedChannels(b::formatClosedChannels(pairs)) == pairs,
                       "the stored form reads back otherwise");
            break;
        }
    }
    return 0;
}
