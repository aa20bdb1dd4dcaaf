/*
 * Answers the internet calls by running one HttpsTransfer per request. InternetOpenW makes a
 * handle that holds the agent and the timeouts; InternetOpenUrlA copies those timeouts into a
 * request handle and opens its transfer, which InternetReadFile and HttpQueryInfoA then use.
 * Callers hold raw pointers, owned through g_open until InternetCloseHandle takes them back. The
 * calls that take a handle look it up in that set before they dereference it, so a null or unknown
 * pointer gets a failure answer.
 */
#include "wininet.h"

#include "https_transfer.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace
{

constexpr DWORD kDefaultConnectMs = 60000;
constexpr DWORD kDefaultReceiveMs = 30000;
constexpr std::int32_t kMaxRedirects = 5;

// An internet handle (no transfer) or a request handle (its transfer).
struct Handle
{
    std::string agent;
    DWORD connectMs = kDefaultConnectMs;
    DWORD receiveMs = kDefaultReceiveMs;
    // Null in an internet handle and set in a request handle; Find tells the two kinds apart by
    // this alone.
    std::unique_ptr<HttpsTransfer> transfer;
};

// Held while g_open is searched or changed, not while a transfer waits for the network, so a slow
// read on one handle does not hold up calls on others.
std::mutex g_mutex;
std::set<Handle*> g_open;

Handle* NewHandle(std::unique_ptr<Handle> handle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The insertion comes before release: if it throws, the unique_ptr still owns the handle and
    // frees it.
    g_open.insert(handle.get());
    return handle.release();
}

// The open handle h names, of the kind asked for; null for anything else.
Handle* Find(HINTERNET h, bool request)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* handle = static_cast<Handle*>(h);
    // Membership is tested first, and the short circuit keeps a pointer outside the set from being
    // dereferenced for its transfer.
    if (!g_open.count(handle) || (handle->transfer != nullptr) != request)
        return nullptr;
    return handle;
}

// The agent as UTF-8; wide characters are code points.
std::string Narrow(LPCWSTR text)
{
    std::string out;
    // A null text gives an empty string.
    for (; text && *text; ++text)
    {
        const auto c = static_cast<char32_t>(*text);
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800)
        {
            // U+00E9 becomes C3 A9: the upper bits 3 go into the lead byte, the low six bits 29
            // into the second.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            // U+20AC becomes E2 82 AC, split into 4, 6 and 6 bits.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

HINTERNET InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy,
                        LPCWSTR lpszProxyBypass, DWORD dwFlags)
{
    if (dwAccessType != INTERNET_OPEN_TYPE_DIRECT || lpszProxy || lpszProxyBypass || dwFlags != 0)
        return nullptr;
    auto handle = std::make_unique<Handle>();
    handle->agent = Narrow(lpszAgent);
    return NewHandle(std::move(handle));
}

HINTERNET InternetOpenUrlA(HINTERNET hInternet, LPCSTR lpszUrl, LPCSTR lpszHeaders,
                           DWORD dwHeadersLength, DWORD dwFlags, DWORD_PTR)
{
    const Handle* internet = Find(hInternet, false);
    constexpr DWORD known = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (!internet || !lpszUrl || (lpszHeaders && *lpszHeaders) || dwHeadersLength != 0 ||
        (dwFlags & ~known) != 0)
        return nullptr;
    auto request = std::make_unique<Handle>();
    // These are copies, so a later change on the internet handle leaves this request as it is.
    request->connectMs = internet->connectMs;
    request->receiveMs = internet->receiveMs;
    request->transfer = std::make_unique<HttpsTransfer>();
    HttpsLimits limits;
    limits.connectMs = request->connectMs;
    limits.stallMs = request->receiveMs;
    limits.maxRedirects = kMaxRedirects;
    // The handle is registered only after Open succeeded; on failure the unique_ptr frees the
    // request together with its transfer.
    if (!request->transfer->Open(lpszUrl, internet->agent, limits))
        return nullptr;
    return NewHandle(std::move(request));
}

BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                      LPDWORD lpdwNumberOfBytesRead)
{
    if (!lpdwNumberOfBytesRead)
        return FALSE;
    *lpdwNumberOfBytesRead = 0;
    Handle* request = Find(hFile, true);
    if (!request || (!lpBuffer && dwNumberOfBytesToRead > 0))
        return FALSE;
    const std::int64_t got = request->transfer->Read(lpBuffer, dwNumberOfBytesToRead);
    // A negative result leaves the count at the 0 written above, while a result of 0 is passed on
    // as success.
    if (got < 0)
        return FALSE;
    *lpdwNumberOfBytesRead = static_cast<DWORD>(got);
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET hInternet)
{
    // Declared outside the locked block, so that the handle and its transfer are destroyed after
    // the mutex is released.
    std::unique_ptr<Handle> handle;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto* h = static_cast<Handle*>(hInternet);
        // The erase is also the check: a pointer that is no longer in the set is answered with
        // FALSE and not freed again.
        if (!g_open.erase(h))
            return FALSE;
        handle.reset(h);
    }
    return TRUE;
}

BOOL InternetSetOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength)
{
    // Both kinds take options, and at most one of the two lookups can succeed.
    Handle* handle = Find(hInternet, false);
    if (!handle)
        handle = Find(hInternet, true);
    if (!handle || !lpBuffer || dwBufferLength != sizeof(DWORD))
        return FALSE;
    const DWORD value = *static_cast<const DWORD*>(lpBuffer);
    if (dwOption == INTERNET_OPTION_CONNECT_TIMEOUT)
        handle->connectMs = value;
    else if (dwOption == INTERNET_OPTION_RECEIVE_TIMEOUT)
    {
        handle->receiveMs = value;
        // The transfer got its stall limit at Open, so a new receiveMs alone would not reach it.
        if (handle->transfer)
            handle->transfer->SetStallLimit(value);
    }
    else
        return FALSE;
    return TRUE;
}

BOOL HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                    LPDWORD lpdwBufferLength, LPDWORD)
{
    const Handle* request = Find(hRequest, true);
    if (!request || !lpdwBufferLength ||
        (dwInfoLevel & ~HTTP_QUERY_FLAG_NUMBER) != HTTP_QUERY_STATUS_CODE)
        return FALSE;
    const long status = request->transfer->Status();
    if (dwInfoLevel & HTTP_QUERY_FLAG_NUMBER)
    {
        if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD))
            return FALSE;
        *static_cast<DWORD*>(lpBuffer) = static_cast<DWORD>(status);
        *lpdwBufferLength = sizeof(DWORD);
        return TRUE;
    }
    const std::string text = std::to_string(status);
    // Status 200 needs 4 bytes: a null or shorter buffer gets FALSE with the length 4, a
    // sufficient one gets TRUE with the length 3.
    if (!lpBuffer || *lpdwBufferLength < text.size() + 1)
    {
        *lpdwBufferLength = static_cast<DWORD>(text.size() + 1);
        return FALSE;
    }
    text.copy(static_cast<char*>(lpBuffer), text.size());
    // std::string::copy writes no terminating zero.
    static_cast<char*>(lpBuffer)[text.size()] = 0;
    *lpdwBufferLength = static_cast<DWORD>(text.size());
    return TRUE;
}
