// The chat bubbles' pushed frames from the back end, as the service connection hands
// them over, through the bubble object's data notice and the frame reader beneath it.
// Input: the frame's bytes.
// Promises: nothing escapes the notice; a payload is found only in a frame that starts
// with the codes 300 and 123, and is never empty; the bubble id the frame sets is the one
// its payload's UseBubbleUnicast names; the object's current bubble becomes that id, or
// stays as it was when the frame names none.
#include <string>

#include "fuzz/support/fuzzing.h"
#include "gexfw/testing.h"
#include "kzbase/testing.h"
#include "roomweb/core/brixpack.h"
#include "roomweb/messaging/bubblereplies.h"
#include "roomweb/messaging/lumochannelbubble.h"
#include "roomweb/messaging/protocol/BubblePc.pb.h"

using com::lumo::ent::mobile::bubble::domain::pb::UseBubbleUnicast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::optional<std::string> payload = bubble::pushedBubblePayload(bytes);
    if (payload) {
        FUZZ_CHECK(size >= 8, "a payload from " << size << " bytes");
        brix::Unpack head(data, size);
        const uint32_t first = head.pop_uint32();
        const uint32_t second = head.pop_uint32();
        FUZZ_CHECK(first == 300 && second == 123, "codes " << first << " and " << second);
        FUZZ_CHECK(!payload->empty(), "an empty payload");
    }
    const std::optional<quint32> id = bubble::pushedBubbleId(bytes);
    if (id) {
        UseBubbleUnicast message;
        FUZZ_CHECK(payload && message.ParseFromString(*payload), "an id without a payload");
        const quint32 named = message.hasused() ? quint32(message.bubble().id()) : 0;
        FUZZ_CHECK(*id == named, "id " << *id << " for " << named);
    }

    // Without a component root: no ticket, so a change asks for nothing. The log and the
    // settings written are dropped after each input, so that long runs hold no more.
    static LumoChannelBubble* object = new LumoChannelBubble(nullptr, nullptr);
    const quint32 before = object->currentBubbleId();
    object->on_getConnectionDataArrivedSignal(1, bytes);
    FUZZ_CHECK(object->currentBubbleId() == (id ? *id : before),
               "current " << object->currentBubbleId() << " after a frame naming "
                          << (id ? int64_t(*id) : -1));
    kzbase::testing::clearLog();
    gexfw::testing::reset();
    return 0;
}
