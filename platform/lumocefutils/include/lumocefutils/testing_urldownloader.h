// Test controls of the URL downloader stand-in. Only tests and stand-in programs include
// this.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lumocefutils::testing {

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
// Drops every answer and recorded request.
void reset();

}  // namespace lumocefutils::testing
