/*
 * Holds the one reply buffer of the process and turns it into text, which SplitServerReply cuts at
 * the first bar; the other readers work on the rest it gives.
 */
#include "updater/server_reply.h"

#include <cassert>

namespace
{

Bool BeginsWith(const String& text, const char* prefix)
{
    const String start(prefix);
    return text.SubStr(0, start.GetLength()) == start;
}

} // namespace

char g_serverReply[kServerReplySize] = {};

String ServerReplyText()
{
    String text;
    text.SetCString(g_serverReply, -1, STRINGENCODING::BIT7);
    return text;
}

Bool SplitServerReply(const String& reply, String* version, String* rest)
{
    assert(version && rest);
    Int32 bar = 0;
    if (!reply.FindFirst('|', &bar))
        return false;
    *version = reply.SubStr(0, bar);
    *rest = reply.SubStr(bar + 1, reply.GetLength() - bar - 1);
    return true;
}

Int32 AnnouncedDownloadSize(const String& rest)
{
    // Must match the length of "size=". In "size=12&data=x" the digits start at 5 and "&data=" at
    // 7, so two characters are parsed.
    constexpr Int32 kSizeKeyLength = 5; // "size="
    Int32 sizeKey = 0;
    Int32 dataKey = 0;
    if (!rest.FindFirst(String("size="), &sizeKey) || !rest.FindFirst(String("&data="), &dataKey))
        return 0;
    const Int32 digits = sizeKey + kSizeKeyLength;
    // An "&data=" in front of the digits would make the length below negative.
    if (dataKey < digits)
        return 0;
    return rest.SubStr(digits, dataKey - digits).ParseToInt32();
}

Bool IsWebPageAddress(const String& rest)
{
    return BeginsWith(rest, "http://") || BeginsWith(rest, "https://");
}
