// Message boxes: recorded and answered from the test's queue, never shown.
#include <windows.h>

#include <deque>
#include <mutex>

#include "win32/testing.h"

using win32::testing::ShownMessageBox;

namespace {

struct MessageBoxes {
    std::mutex mutex;
    std::vector<ShownMessageBox> shown;
    std::deque<int> answers;
};

MessageBoxes& boxes() {
    static auto* b = new MessageBoxes;
    return *b;
}

}  // namespace

namespace win32::testing {

std::vector<ShownMessageBox> shownMessageBoxes() {
    MessageBoxes& b = boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    return b.shown;
}

void queueMessageBoxAnswer(int answer) {
    MessageBoxes& b = boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.answers.push_back(answer);
}

void clearMessageBoxes() {
    MessageBoxes& b = boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.shown.clear();
    b.answers.clear();
}

}  // namespace win32::testing

extern "C" {

// Partly emulated: only the OK and Yes/No button sets have a default answer; others
// answer IDCANCEL unless the test queued an answer.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    MessageBoxes& b = boxes();
    std::lock_guard<std::mutex> lock(b.mutex);
    b.shown.push_back({owner, text ? text : "", caption ? caption : "", type});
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
