// Message boxes: recorded and answered from the test's queue, never shown.
#include <windows.h>

#include <deque>
#include <mutex>

#include "platform/recorder.h"
#include "resets.h"
#include "win32/testing.h"

using win32::testing::ShownMessageBox;

namespace {

struct MessageBoxes {
    platform::Recorder<ShownMessageBox> shown;
    std::mutex mutex;
    std::deque<int> answers;
};

MessageBoxes& boxes() {
    static auto* b = new MessageBoxes;
    return *b;
}

}  // namespace

namespace win32::detail {

void resetMessageBoxes() {
    MessageBoxes& b = boxes();
    b.shown.reset();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.answers.clear();
}

}  // namespace win32::detail

namespace win32::testing {

std::vector<ShownMessageBox> shownMessageBoxes() {
    return boxes().shown.calls();
}

void queueMessageBoxAnswer(int answer) {
    MessageBoxes& b = boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.answers.push_back(answer);
}

}  // namespace win32::testing

extern "C" {

// Partly emulated: nothing shows; boxes other than OK and Yes/No answer IDCANCEL by default.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    MessageBoxes& b = boxes();
    b.shown.record({owner, text ? text : "", caption ? caption : "", type});
    std::lock_guard<std::mutex> lock(b.mutex);
    if (!b.answers.empty()) {
        int answer = b.answers.front();
        b.answers.pop_front();
        return answer;
    }
    switch (type & MB_TYPEMASK) {
        case MB_OK:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

}  // extern "C"
