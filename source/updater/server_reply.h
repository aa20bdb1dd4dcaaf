// The update server's reply, kept for the whole process, and how its readers split it.
//
// The reply reads "version|rest": rest is a web page address or a download announcement
// ("download ... size=N&data=..."). A reply that does not begin with a digit, or holds no
// vertical bar, offers no update.
#pragma once

#include "host/host.h"

inline constexpr Int32 kServerReplySize = 256;

// First the query's address, then the reply (a zero-terminated text). Zero at load; written
// only by the start-up query.
extern char g_serverReply[kServerReplySize];

// The reply as 7-bit text.
String ServerReplyText();

// version: the text before the first vertical bar of reply, rest: the text after it. False,
// with both left alone, when reply holds no bar.
Bool SplitServerReply(const String& reply, String* version, String* rest);

// The byte count a download announcement names between "size=" and the "&data=" after it;
// 0 when either key is missing, when "&data=" does not follow "size=" and its value's place,
// or when the text between them is no decimal Int32.
Int32 AnnouncedDownloadSize(const String& rest);

// Whether rest is a web address the browser may be given: it begins with "http://" or
// "https://".
Bool IsWebPageAddress(const String& rest);
