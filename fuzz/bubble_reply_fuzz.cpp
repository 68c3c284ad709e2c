// The chat-bubble web service's replies and the payload texts of chat messages: the
// current-bubble reply, the bubble list and the decoration list of a payload.
// Input: the text, read as each of the three.
// Promises: none of them throws; a list holds no bubble 0, and each bubble sits under the
// id its own description names; a current bubble is named only by a reply that reads as
// JSON.
#include <QByteArray>
#include <QString>

#include "fuzz/support/fuzzing.h"
#include "kzutility/json.h"
#include "roomweb/messaging/bubblereplies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Reading a member back walks it; deeper documents are not this target's subject.
    if (size > 4096)
        return 0;
    fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    KZJsonDocument document;
    const bool loads = document.loadFromData(bytes);
    const std::optional<quint32> current = bubble::parseCurrentBubble(bytes);
    FUZZ_CHECK(loads || !current, "a current bubble from no JSON");

    const std::optional<QMap<quint32, QVariantMap>> list =
        bubble::parseBubbleList(document.rootObject());
    FUZZ_CHECK(loads || !list, "a list from no JSON");
    if (list) {
        FUZZ_CHECK(!list->contains(0), "bubble 0 in the list");
        for (auto it = list->cbegin(); it != list->cend(); ++it) {
            FUZZ_CHECK(bubble::unsignedOf(it->value("id").toString()) == it.key(),
                       "bubble " << it.key() << " under another id");
        }
    }
    bubble::bubbleIdFromPayload(QString::fromUtf8(bytes));
    return 0;
}
