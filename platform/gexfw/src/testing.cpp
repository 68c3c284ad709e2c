/*
 * Runs every part's reset in one fixed order through reset(), which is registered with the
 * platform reset registry at static start-up. It also calls collected slots by name.
 */
#include "gexfw/testing.h"

#include <QMetaObject>

#include "platform/testing.h"
#include "state.h"

namespace gexfw::testing {

void reset() {
    detail::resetBus();
    detail::resetHighDpi();
    detail::resetComposition();
    detail::resetTasks();
    detail::resetHotkeys();
    detail::resetSettings();
    detail::resetHttp();
    detail::resetDrawing();
    detail::resetTextUtils();
    detail::resetMessageBoxes();
    detail::resetTextEdits();
    detail::resetTheme();
}

}  // namespace gexfw::testing

namespace gexfw::detail {

int callSlots(const std::vector<SlotCall>& calls) {
    int called = 0;
    for (const SlotCall& call : calls) {
        // invokeMethod takes the bare method name; a receiver that is gone or a name that fails to
        // invoke is skipped and not counted.
        if (call.receiver &&
            QMetaObject::invokeMethod(call.receiver.data(), call.slot.toLatin1().constData()))
            ++called;
    }
    return called;
}

}  // namespace gexfw::detail

namespace {
const platform::testing::ResetRegistration g_reset(&gexfw::testing::reset);
}
