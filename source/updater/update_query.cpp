#include "updater/update_query.h"

#include "corvella/corvella_ids.h"
#include "host/io/network_settings.h"
#include "main/resource_ids.h"
#include "updater/query_server.h"
#include "updater/server_reply.h"

namespace
{

// The address is cut to this many bytes, its terminating zero included.
constexpr Int32 kQueryUrlLimit = 250;

// The version number: the last six characters of the version text.
String VersionNumber()
{
    const String text(kCorvellaVersionText);
    return text.SubStr(text.GetLength() - 6, 6);
}

} // namespace

String ComposeQueryUrl(const String& server, Int32 os, const String& language, Int32 majorVersion)
{
    return String("https://") + server + String("/php/checkupdate.php?sid=cv") + String("&v=") +
           VersionNumber() + String("&os=") + String::IntToString(os) + String("&lang=") +
           language + String("&c4dv=") + String::IntToString(majorVersion / 10);
}

void RunUpdateQuery(Int32 majorVersion)
{
    const String url = ComposeQueryUrl(GetUpdateServer(), GeGetCurrentOS(),
                                       GeLoadString(IDS_LANGUAGE_CODE), majorVersion);
    url.GetCString(g_serverReply, kQueryUrlLimit, STRINGENCODING::XBIT);
    QueryServer(g_serverReply);
}
