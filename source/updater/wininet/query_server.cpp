// The update query over WinInet (Windows flavour).
#include "updater/query_server.h"

#include <wininet.h>

#include <chrono>
#include <cstring>

namespace
{

// The Windows flavour keeps the first 100 bytes of the reply, read 8 at a time.
constexpr DWORD kReplyKept = 100;
constexpr DWORD kReadChunk = 8;
constexpr DWORD kConnectLimitMs = 3000;
constexpr DWORD kTotalLimitMs = 5000;
constexpr DWORD kStatusOk = 200;

// The limits keep a silent server from holding the host's start-up.
void SetQueryLimits(HINTERNET internet)
{
    DWORD connect = kConnectLimitMs;
    DWORD receive = kTotalLimitMs;
    InternetSetOptionW(internet, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
    InternetSetOptionW(internet, INTERNET_OPTION_RECEIVE_TIMEOUT, &receive, sizeof(receive));
}

Bool HasStatusOk(HINTERNET request)
{
    DWORD status = 0;
    DWORD length = sizeof(status);
    return HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                          &length, nullptr) &&
           status == kStatusOk;
}

// Reads the reply into buffer until 100 bytes are there or the reply ends;
// false when a read fails or ends past the deadline.
Bool ReadReply(HINTERNET request, char* buffer, std::chrono::steady_clock::time_point deadline)
{
    std::memset(buffer, 0, kReplyKept);
    DWORD total = 0;
    DWORD read = 0;
    do
    {
        if (!InternetReadFile(request, buffer + total, kReadChunk, &read) ||
            std::chrono::steady_clock::now() > deadline)
            return false;
        total += read;
    } while (total < kReplyKept && read > 0);
    buffer[total < kReplyKept ? total : kReplyKept] = 0;
    return true;
}

} // namespace

Bool QueryServer(char* buffer)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kTotalLimitMs);
    HINTERNET internet = InternetOpenW(L"vantrel", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!internet)
        return false;
    SetQueryLimits(internet);
    HINTERNET request = InternetOpenUrlA(internet, buffer, nullptr, 0,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    if (!request)
    {
        InternetCloseHandle(internet);
        return false;
    }
    const Bool ok = HasStatusOk(request) && ReadReply(request, buffer, deadline);
    if (!ok)
        buffer[0] = 0;
    InternetCloseHandle(request);
    InternetCloseHandle(internet);
    return ok;
}
