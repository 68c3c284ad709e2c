/*
 * Decides how the answer of each remote call reaches its callback, under the mode the test
 * controls set, and keeps the text of every call a node received. deliverAnswer calls the callback
 * at once, queues the answer for releaseAnswers, or starts a thread that waitForAnswerThreads
 * later joins. answersInsideCalls lets the client know when a local call must finish inside
 * invoke. The mode, the queue and the threads share one mutex in a never-deleted singleton; the
 * recorded calls go through their own Recorder.
 */
#include "answers.h"

#include <QStringList>
#include <mutex>
#include <thread>
#include <vector>

#include "farobject/testing.h"
#include "platform/recorder.h"

namespace {

struct HeldAnswer {
    weftrpc::InvokeCallback callback;
    void* receiver;
    weftrpc::Variant value;
};

struct Answers {
    std::mutex mutex;
    farobject::testing::AnswerMode mode = farobject::testing::AnswerMode::FromEventLoop;
    std::vector<HeldAnswer> held;
    std::vector<std::thread> threads;
    platform::Recorder<QString, QStringList> calls;
};

Answers& answers() {
    static auto* a = new Answers;
    return *a;
}

// Each delivery builds a fresh stream holding the one variant, so no two callbacks read from the
// same stream.
void call(const HeldAnswer& answer) {
    weftrpc::Stream reply;
    reply << answer.value;
    answer.callback(answer.receiver, reply);
}

}  // namespace

namespace farobject::detail {

bool answersInsideCalls() {
    std::lock_guard<std::mutex> lock(answers().mutex);
    return answers().mode == testing::AnswerMode::InsideCall;
}

void deliverAnswer(weftrpc::InvokeCallback callback, void* receiver,
                   const weftrpc::Variant& value) {
    HeldAnswer answer{callback, receiver, value};
    {
        std::lock_guard<std::mutex> lock(answers().mutex);
        switch (answers().mode) {
            case testing::AnswerMode::Held:
                answers().held.push_back(answer);
                return;
            case testing::AnswerMode::FromOtherThread:
                // The lambda copies the answer, so the thread keeps its own value after
                // deliverAnswer returns.
                answers().threads.emplace_back([answer] { call(answer); });
                return;
            default:
                break;
        }
    }
    // Called after the lock is released, so a callback that sets the mode or delivers another
    // answer does not deadlock on the non-recursive std::mutex.
    call(answer);
}

void recordCall(const QString& text) {
    answers().calls.record(text);
}

}  // namespace farobject::detail

namespace farobject::testing {

QStringList callsReceived() {
    return answers().calls.calls();
}

void clearCallsReceived() {
    answers().calls.clear();
}

void setAnswerMode(AnswerMode mode) {
    std::lock_guard<std::mutex> lock(answers().mutex);
    answers().mode = mode;
}

int heldAnswers() {
    std::lock_guard<std::mutex> lock(answers().mutex);
    return int(answers().held.size());
}

void releaseAnswers() {
    std::vector<HeldAnswer> held;
    {
        std::lock_guard<std::mutex> lock(answers().mutex);
        // The queue is swapped out before any callback runs, so answers held by those callbacks
        // wait for the next release instead of joining this loop.
        held.swap(answers().held);
    }
    for (const HeldAnswer& answer : held)
        call(answer);
}

void waitForAnswerThreads() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(answers().mutex);
        threads.swap(answers().threads);
    }
    for (std::thread& t : threads)
        t.join();
}

}  // namespace farobject::testing

namespace farobject::detail {

void resetAnswers() {
    // Joined before the lock is taken, because waitForAnswerThreads takes the same mutex itself.
    testing::waitForAnswerThreads();
    std::lock_guard<std::mutex> lock(answers().mutex);
    answers().mode = testing::AnswerMode::FromEventLoop;
    answers().held.clear();
    answers().calls.reset();
}

}  // namespace farobject::detail
