/*
 * Drives one libcurl easy handle through a multi handle on the caller's thread, so the body is
 * pulled by its reader. Open configures the handles and pumps until OnHeader sees the final
 * response's headers end; Read then lends its block to OnBody and pumps until the block is full or
 * the transfer ends. Body bytes that find no room wait in pending_, and curl is paused when they
 * would pass the limit. The callbacks and the pumping methods share this state without a lock, so
 * one thread at a time may use a transfer.
 */
#include "https_transfer.h"

#include "host/io/network_settings.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace
{

// Body bytes kept for a later read before the transfer is paused.
constexpr std::size_t kPendingLimit = 64 * 1024;
// The longest wait for socket activity in one round, so that the stall limit is seen in time.
constexpr int kPollMs = 50;

// Whether url is an https address with a host. curl alone would read "https:///php/x" as the
// host "php" and look that name up.
bool IsHttpsWithHost(const std::string& url)
{
    const std::string scheme = "https://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return false;
    const std::string authority =
        url.substr(scheme.size(), url.find_first_of("/?#", scheme.size()) - scheme.size());
    // Without an '@', npos + 1 wraps to 0 and the whole authority is kept; "user@" leaves an empty
    // host and ":443" one that starts with a colon, both refused.
    const std::string host = authority.substr(authority.find('@') + 1);
    return !host.empty() && host[0] != ':';
}

} // namespace

HttpsTransfer::~HttpsTransfer()
{
    // libcurl wants the easy handle out of the multi handle before either is cleaned up.
    if (multi_ && easy_)
        curl_multi_remove_handle(multi_, easy_);
    if (easy_)
        curl_easy_cleanup(easy_);
    if (multi_)
        curl_multi_cleanup(multi_);
}

std::size_t HttpsTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& t = *static_cast<HttpsTransfer*>(self);
    const std::size_t n = size * count;
    t.lastProgress_ = Clock::now();
    t.arrived_ += n;
    // A status line starts each response of a redirect chain, so a Location from an earlier one
    // must not count for this one.
    if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
        t.locationSeen_ = false;
    else if (n >= 9 && strncasecmp(data, "location:", 9) == 0)
        t.locationSeen_ = true;
    else if ((n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n'))
    {
        // A blank line ends one response's headers, not always the last: a 1xx answer precedes the
        // real one, and curl goes on from a 302 with a Location when redirects are allowed. With
        // maxRedirects 0 that 302 is final.
        long code = 0;
        curl_easy_getinfo(t.easy_, CURLINFO_RESPONSE_CODE, &code);
        const bool interim = code >= 100 && code < 200;
        const bool followed =
            code >= 300 && code < 400 && t.locationSeen_ && t.limits_.maxRedirects > 0;
        if (!interim && !followed)
        {
            t.headersDone_ = true;
            t.status_ = code;
        }
    }
    return n;
}

std::size_t HttpsTransfer::OnBody(char* data, std::size_t size, std::size_t count, void* self)
{
    auto& t = *static_cast<HttpsTransfer*>(self);
    const std::size_t n = size * count;
    // Outside a Read both values are 0, so everything that arrives then goes to pending_.
    const std::size_t room = t.destRoom_ - t.destGot_;
    const std::size_t direct = std::min(room, n);
    // A chunk is taken whole or refused whole, before anything is copied, because curl repeats all
    // of it. With 60000 bytes pending, 16384 more would make 76384, above 65536, so curl pauses;
    // an empty pending_ takes a chunk of any size.
    if (direct < n && !t.pending_.empty() && t.pending_.size() + (n - direct) > kPendingLimit)
    {
        t.paused_ = true;
        return CURL_WRITEFUNC_PAUSE; // curl hands the same bytes again once resumed
    }
    if (direct > 0)
    {
        std::memcpy(t.dest_ + t.destGot_, data, direct);
        t.destGot_ += direct;
    }
    // Read opens room only after draining pending_, and bytes are added here only once that room
    // is full, so the body keeps its order.
    t.pending_.append(data + direct, n - direct);
    t.lastProgress_ = Clock::now();
    t.arrived_ += n;
    return n;
}

bool HttpsTransfer::Configure(const std::string& url, const std::string& userAgent)
{
    const std::string caFile = GetCaFile().ToUtf8();
    // The chain stops at the first refused option and Open then fails, so no request goes out with
    // certificate checks or protocol limits left unset. curl copies the strings, so the locals may
    // end with this call.
    bool ok = curl_easy_setopt(easy_, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION,
                                limits_.maxRedirects > 0 ? 1L : 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_MAXREDIRS,
                                static_cast<long>(limits_.maxRedirects)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS,
                                static_cast<long>(limits_.connectMs)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    ok = ok &&
         (caFile.empty() || curl_easy_setopt(easy_, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK);
    // Direct connections only: a proxy named in the environment is not used.
    ok = ok && curl_easy_setopt(easy_, CURLOPT_PROXY, "") == CURLE_OK;
    ok = ok && (userAgent.empty() ||
                curl_easy_setopt(easy_, CURLOPT_USERAGENT, userAgent.c_str()) == CURLE_OK);
    // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
    ok = ok && curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok =
        ok && curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpsTransfer::OnHeader) == CURLE_OK;
    // curl keeps this address for the callbacks, so the object must stay where it is while the
    // handle lives.
    ok = ok && curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpsTransfer::OnBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this) == CURLE_OK;
    return ok;
}

bool HttpsTransfer::Open(const std::string& url, const std::string& userAgent,
                         const HttpsLimits& limits)
{
    limits_ = limits;
    if (!IsHttpsWithHost(url))
    {
        failed_ = true;
        return false;
    }
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (!easy_ || !multi_ || !Configure(url, userAgent) ||
        curl_multi_add_handle(multi_, easy_) != CURLM_OK)
    {
        failed_ = true;
        return false;
    }
    lastProgress_ = Clock::now();
    while (!headersDone_ && !done_)
        if (!Pump())
            break;
    // A short response can end in the same round as its headers, so headersDone_ decides here and
    // not done_; its body already waits in pending_.
    if (!headersDone_)
    {
        failed_ = true;
        status_ = 0;
        return false;
    }
    return true;
}

bool HttpsTransfer::Stalled() const
{
    // Until the connection is up only curl's connect timeout applies, and a stallMs of 0 or less
    // turns this limit off.
    return connected_ && limits_.stallMs > 0 &&
           Clock::now() - lastProgress_ > std::chrono::milliseconds(limits_.stallMs);
}

bool HttpsTransfer::Pump()
{
    const std::uint64_t before = arrived_;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued))
        if (message->msg == CURLMSG_DONE)
        {
            done_ = true;
            result_ = message->data.result;
        }
    // The end is looked at before the stall, so a finished transfer is not reported as stalled.
    if (done_)
        return true;
    if (!connected_)
    {
        curl_off_t connectedAfter = 0;
        // This time stays 0 until the TLS handshake is complete. The stall clock restarts then, so
        // a slow handshake does not use up the limit.
        curl_easy_getinfo(easy_, CURLINFO_APPCONNECT_TIME_T, &connectedAfter);
        if (connectedAfter > 0)
        {
            connected_ = true;
            lastProgress_ = Clock::now();
        }
    }
    if (Stalled())
        return false;
    // Bytes that came may not be all: TLS can hold more than the socket shows.
    if (arrived_ == before)
        curl_multi_poll(multi_, nullptr, 0, kPollMs, nullptr);
    return true;
}

std::int64_t HttpsTransfer::Read(void* block, std::int64_t size)
{
    if (failed_ || size < 0)
        return -1;
    auto* out = static_cast<char*>(block);
    const std::size_t wanted = static_cast<std::size_t>(size);
    const std::size_t fromPending = std::min(wanted, pending_.size());
    std::memcpy(out, pending_.data(), fromPending);
    pending_.erase(0, fromPending);

    dest_ = out + fromPending;
    destRoom_ = wanted - fromPending;
    destGot_ = 0;
    lastProgress_ = Clock::now(); // the wait for data starts now, not at the last read
    if (destRoom_ > 0 && paused_)
    {
        // Cleared before the call because curl may run OnBody inside it and pause again. The read
        // window above must be set by then for the same reason.
        paused_ = false;
        curl_easy_pause(easy_, CURLPAUSE_CONT);
    }
    bool stalled = false;
    while (destGot_ < destRoom_ && !done_)
        if (!Pump())
        {
            stalled = true;
            break;
        }
    const std::size_t got = fromPending + destGot_;
    // The block belongs to the caller, so no later callback may write to it.
    dest_ = nullptr;
    destRoom_ = destGot_ = 0;
    // A full block counts even if the transfer has failed meanwhile; a later read that runs short
    // reports the failure.
    if (got == wanted)
        return size;
    if (stalled || result_ != CURLE_OK)
    {
        failed_ = true;
        return -1;
    }
    return static_cast<std::int64_t>(got);
}
