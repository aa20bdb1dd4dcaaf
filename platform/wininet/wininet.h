// WinInet, the Windows internet client, as far as the Windows flavour uses it: its types,
// constants and calls with WinInet's meaning, over libcurl.
//
// - HTTPS only: peer and name verification always on, the authorities of GetCaFile
//   (host/io/network_settings.h) trusted when it names a file; redirects are followed to https
//   only (https to http is refused), at most 5 times.
// - A request handle opens once the final response's headers are in, whatever its status;
//   HttpQueryInfoA answers the status.
// - Timeouts, in milliseconds, set on the internet handle for the requests opened from it
//   afterwards, or on a request: INTERNET_OPTION_CONNECT_TIMEOUT to set up the connection
//   (default 60000), INTERNET_OPTION_RECEIVE_TIMEOUT for each wait for data (default 30000).
// - No cache, so the cache flags change nothing.
// Calls that fail answer NULL or FALSE.
#pragma once

#include <cstdint>

using BOOL = int;
using DWORD = std::uint32_t;
using LPDWORD = DWORD*;
using LPVOID = void*;
using LPCSTR = const char*;
using LPCWSTR = const wchar_t*;
using DWORD_PTR = std::uintptr_t;
using HINTERNET = void*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2;
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

extern "C"
{

    // An internet handle that sends lpszAgent as the User-Agent. Only direct access
    // (INTERNET_OPEN_TYPE_DIRECT, no proxy, no bypass list) and flags 0 are supported: NULL
    // otherwise.
    HINTERNET InternetOpenW(LPCWSTR lpszAgent, DWORD dwAccessType, LPCWSTR lpszProxy,
                            LPCWSTR lpszProxyBypass, DWORD dwFlags);

    // A GET of lpszUrl: a request handle once the final response's headers are in. NULL for a bad
    // internet handle, an address that is no https address with a host, extra headers, flags
    // beyond INTERNET_FLAG_RELOAD and INTERNET_FLAG_NO_CACHE_WRITE, a connection or verification
    // that fails, a refused redirect, or no answer within the receive timeout. dwContext is not
    // used.
    HINTERNET InternetOpenUrlA(HINTERNET hInternet, LPCSTR lpszUrl, LPCSTR lpszHeaders,
                               DWORD dwHeadersLength, DWORD dwFlags, DWORD_PTR dwContext);

    // Reads up to dwNumberOfBytesToRead bytes of the body, waiting until that many have arrived or
    // the body ended; *lpdwNumberOfBytesRead gets the count. TRUE with 0 bytes at the end of the
    // body. FALSE (0 bytes) for a bad handle and for a failed or cut transfer or one that received
    // nothing within the receive timeout.
    BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                          LPDWORD lpdwNumberOfBytesRead);

    // Closes an internet or request handle; FALSE for a handle that is not open.
    BOOL InternetCloseHandle(HINTERNET hInternet);

    // Sets INTERNET_OPTION_CONNECT_TIMEOUT or INTERNET_OPTION_RECEIVE_TIMEOUT from the DWORD at
    // lpBuffer (dwBufferLength 4). FALSE for a bad handle or any other option or length.
    BOOL InternetSetOptionW(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer,
                            DWORD dwBufferLength);

    // HTTP_QUERY_STATUS_CODE of a request: with HTTP_QUERY_FLAG_NUMBER a DWORD (*lpdwBufferLength
    // at least 4, set to 4), else decimal text with a terminating zero (*lpdwBufferLength set to
    // its length without the zero; when the buffer is too small, FALSE and the bytes needed).
    // lpdwIndex is not used. FALSE for a bad handle or any other query.
    BOOL HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                        LPDWORD lpdwBufferLength, LPDWORD lpdwIndex);
}
