// The client's URL downloader: one synchronous HTTP request. It never follows redirects,
// so that a caller sees a 302 answer and its Location itself, and it verifies the peer's
// certificate on https.
#pragma once

#include <map>
#include <string>

class CUrlDownloader {
public:
    explicit CUrlDownloader(const std::string& url);
    CUrlDownloader(const CUrlDownloader&) = delete;
    CUrlDownloader& operator=(const CUrlDownloader&) = delete;

    // The answer's body is kept in memory (the only target of the stand-in).
    void setMemoryTarget();
    void addRequestHeader(const std::string& name, const std::string& value);
    // Whether the library was built with TLS.
    bool supportssl() const;
    // Runs the request on the calling thread: the HTTP status, or -1 when the transfer
    // itself failed (see exceptionCode).
    int downloadSync();
    // The transfer's error code after downloadSync gave -1; 0 otherwise.
    int exceptionCode() const { return m_exceptionCode; }
    // A header of the answer by name, case-insensitive; empty when absent.
    std::string responseHeader(const std::string& name) const;
    const std::string& body() const { return m_body; }

private:
    std::string m_url;
    std::map<std::string, std::string> m_requestHeaders;
    std::map<std::string, std::string> m_responseHeaders;
    std::string m_body;
    int m_exceptionCode = 0;
};
