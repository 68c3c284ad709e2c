// The reader of the guild game list reply: XML from the channel web service, gzip-
// compressed or not.
// Input: the reply's bytes; when the first byte is 'z', the rest is sent gzip-compressed.
// Promises: entries are filed only under the groups 0, 1, 3, 4, 5, 6 and 10, each with a
// name; reading never fails on broken XML or gzip, however it is cut.
#include <QByteArray>
#include <string>

#include "fuzz/support/fuzzing.h"
#include "kzutility/testing.h"
#include "roomweb/channel/lumochannelsetting.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.empty() && bytes[0] == 'z')
        bytes = kzutility::testing::gzip(bytes.substr(1));
    GuildGames games;
    lumo::readGuildGames(QByteArray::fromStdString(bytes), games);
    for (const auto& [group, entries] : games) {
        FUZZ_CHECK((group <= 6 && group != 2) || group == 10, "group " << group);
        for (const GuildGame& game : entries)
            FUZZ_CHECK(!game.name.isEmpty(), "an entry without a name in group " << group);
    }
    return 0;
}
