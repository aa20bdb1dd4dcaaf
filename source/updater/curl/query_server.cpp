// The update query over libcurl's easy interface (macOS flavour).
#include "updater/query_server.h"

#include "updater/curl/reply_data.h"

#include "host/io/network_settings.h"

#include <curl/curl.h>

#include <cstring>

namespace
{

constexpr long kConnectLimitMs = 3000;
constexpr long kTotalLimitMs = 5000;
constexpr long kStatusOk = 200;

// https only and no redirect, so the query never leaves the named server or its
// protection; the limits keep a silent server from holding the host's start-up.
Bool SetQueryOptions(CURL* handle, const char* url, ReplyText* reply)
{
    const std::string caPath = GetCaFile().ToUtf8();
    return curl_easy_setopt(handle, CURLOPT_URL, url) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendReplyData) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_WRITEDATA, reply) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, kConnectLimitMs) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, kTotalLimitMs) == CURLE_OK &&
           (caPath.empty() || curl_easy_setopt(handle, CURLOPT_CAINFO, caPath.c_str()) == CURLE_OK);
}

// Whether the transfer ran to its end with status 200.
Bool Transfer(CURL* handle, const char* url, ReplyText* reply)
{
    if (!SetQueryOptions(handle, url, reply) || curl_easy_perform(handle) != CURLE_OK)
        return false;
    long status = 0;
    return curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
           status == kStatusOk;
}

} // namespace

Bool QueryServer(char* buffer)
{
    CURL* handle = curl_easy_init();
    if (!handle)
        return false;
    ReplyText reply;
    const Bool ok = Transfer(handle, buffer, &reply);
    curl_easy_cleanup(handle);
    if (!ok)
        reply.kept.clear();
    std::memcpy(buffer, reply.kept.data(), reply.kept.size());
    buffer[reply.kept.size()] = 0;
    return ok;
}
