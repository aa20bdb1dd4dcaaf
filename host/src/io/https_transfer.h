// One HTTPS GET over libcurl that its reader pulls: Open waits for the final response's
// headers, Read takes the body as it arrives, so a body of any size goes through a small
// buffer. Serves the host's URL streams and the WinInet layer.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

using CURL = void;
using CURLM = void;

struct HttpsLimits
{
    std::int64_t connectMs = 10000; // to set up the connection, TLS included
    std::int64_t stallMs = 30000;   // with no byte arriving while connected and read from
    std::int32_t maxRedirects = 5;  // 0: a redirect is the final response
};

class HttpsTransfer
{
  public:
    HttpsTransfer() = default;
    ~HttpsTransfer();
    HttpsTransfer(const HttpsTransfer&) = delete;
    HttpsTransfer& operator=(const HttpsTransfer&) = delete;

    // Sends a GET for url, userAgent as the User-Agent when not empty, and waits for the final
    // response's headers. Peer and name verification are on, with the authorities of GetCaFile
    // when it names a file. False when url is no https address with a host, the connection or
    // its verification fails or times out, a redirect leads elsewhere than https or beyond the
    // limit, or no byte comes within the stall limit. Call once.
    bool Open(const std::string& url, const std::string& userAgent, const HttpsLimits& limits);
    // The final response's status; 0 before Open succeeded.
    long Status() const { return status_; }
    void SetStallLimit(std::int64_t milliseconds) { limits_.stallMs = milliseconds; }

    // Reads up to size bytes into block, waiting until size have arrived or the body ended.
    // Answers the count (less than size only at the end of the body), or -1 when the transfer
    // failed, was cut or stalled; after -1 every read answers -1.
    std::int64_t Read(void* block, std::int64_t size);

  private:
    using Clock = std::chrono::steady_clock;

    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    bool Configure(const std::string& url, const std::string& userAgent);
    // One round of the transfer: performs, notes its end, waits briefly for data. False when
    // it stalled.
    bool Pump();
    bool Stalled() const;

    CURLM* multi_ = nullptr;
    CURL* easy_ = nullptr;
    HttpsLimits limits_;
    long status_ = 0;
    bool done_ = false;
    int result_ = 0;
    bool headersDone_ = false;
    bool locationSeen_ = false;
    bool connected_ = false;
    bool paused_ = false;
    bool failed_ = false;
    Clock::time_point lastProgress_;
    std::uint64_t arrived_ = 0; // header and body bytes so far
    // Body bytes that came while no read had room for them.
    std::string pending_;
    // The read in progress: where its bytes go, and how many it has.
    char* dest_ = nullptr;
    std::size_t destRoom_ = 0;
    std::size_t destGot_ = 0;
};
