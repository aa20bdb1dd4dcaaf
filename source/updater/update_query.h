// The start-up question to the update server: is there a newer version?
#pragma once

#include "host/host.h"

// Asks the update server for an update offer with the plug-in's version, the
// operating system, the language code of the string resource (string 10008) and
// the host's major version (majorVersion / 10; majorVersion is host version /
// 100, rounded down) and leaves the server's reply in g_serverReply, or what
// QueryServer leaves there when the query fails. Start-up goes on whatever
// happens.
void RunUpdateQuery(Int32 majorVersion);

// The query's address: "https://" + server + "/php/checkupdate.php?sid=cv&v=" +
// the version number + "&os=" + os + "&lang=" + language + "&c4dv=" +
// majorVersion / 10. Nothing in it is URL-encoded.
String ComposeQueryUrl(const String& server, Int32 os, const String& language, Int32 majorVersion);
