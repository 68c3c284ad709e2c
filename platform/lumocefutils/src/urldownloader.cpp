/*
 * Answers each CUrlDownloader request, without any network, from the answers tests set for the
 * exact URL. downloadSync records the request, copies the matching Answer under the mutex, then
 * sleeps, fails or fills the headers and body from that copy outside the lock. Header names are
 * lower-cased on both the request and the response side, so lookups ignore case.
 */
#include "lumocefutils/urldownloader.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <thread>

#include "lumocefutils/testing.h"
#include "platform/recorder.h"
#include "state.h"

namespace {

using lumocefutils::testing::Answer;
using lumocefutils::testing::Request;

// The mutex guards answers only; requests has its own lock inside the Recorder.
struct State {
    std::mutex mutex;
    std::map<std::string, Answer> answers;
    platform::Recorder<Request> requests;
};

State& state() {
    // Heap-allocated and never deleted, so it outlives static destructors.
    static auto* s = new State;
    return *s;
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr int kHostNotResolved = 6;

}  // namespace

CUrlDownloader::CUrlDownloader(const std::string& url) : m_url(url) {}

void CUrlDownloader::setMemoryTarget() {}

void CUrlDownloader::addRequestHeader(const std::string& name, const std::string& value) {
    m_requestHeaders[lower(name)] = value;
}

bool CUrlDownloader::supportssl() const {
    return true;
}

// Partly emulated: no network; answers what the test set for the URL.
int CUrlDownloader::downloadSync() {
    // Clears earlier results so a reused downloader shows only this request's outcome.
    m_responseHeaders.clear();
    m_body.clear();
    m_exceptionCode = 0;
    Answer answer;
    bool found = false;
    {
        State& s = state();
        // Recorded before the lookup, so URLs with no answer still appear in requests().
        s.requests.record({m_url, m_requestHeaders});
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.answers.find(m_url);
        if (it != s.answers.end()) {
            answer = it->second;
            found = true;
        }
    }
    // A URL with no answer fails with -1 and kHostNotResolved.
    if (!found) {
        m_exceptionCode = kHostNotResolved;
        return -1;
    }
    // The sleep runs after the lock is released, so a slow answer does not hold up other threads'
    // requests or setAnswer.
    if (answer.delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.delayMs));
    // Any negative status fails with the answer's exceptionCode; headers and body stay empty.
    if (answer.status < 0) {
        m_exceptionCode = answer.exceptionCode;
        return -1;
    }
    for (const auto& header : answer.headers)
        m_responseHeaders[lower(header.first)] = header.second;
    m_body = answer.body;
    return answer.status;
}

std::string CUrlDownloader::responseHeader(const std::string& name) const {
    auto it = m_responseHeaders.find(lower(name));
    return it == m_responseHeaders.end() ? std::string() : it->second;
}

namespace lumocefutils::testing {

// Replaces any earlier answer for the same URL.
void setAnswer(const std::string& url, const Answer& answer) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers[url] = answer;
}

std::vector<Request> requests() {
    return state().requests.calls();
}

}  // namespace lumocefutils::testing

namespace lumocefutils::detail {

void resetDownloads() {
    State& s = state();
    s.requests.reset();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.clear();
}

}  // namespace lumocefutils::detail
