// Test controls of the CEF utility library's stand-in. Only tests and stand-in programs
// include this.
#pragma once

#include <QString>
#include <map>
#include <string>
#include <vector>

namespace lumocefutils::testing {

// Restores the stand-in's state: no proxy, no answers, no requests recorded.
void reset();

// ---- Proxy --------------------------------------------------------------------------

// What initLumoProxy answers (empty at start).
void setProxy(const QString& proxy);

// ---- URL downloader -----------------------------------------------------------------

// What a request to one URL gets. Without an answer, a request fails with -1 and
// exception code 6 (host not resolved).
struct Answer {
    int status = 200;  // -1: the transfer fails with exceptionCode
    int exceptionCode = 0;
    std::map<std::string, std::string> headers;
    std::string body;
    int delayMs = 0;  // the request takes this long
};
void setAnswer(const std::string& url, const Answer& answer);

struct Request {
    std::string url;
    std::map<std::string, std::string> headers;  // names in lower case
};
// Requests made, in order (recorded when they start).
std::vector<Request> requests();

}  // namespace lumocefutils::testing
