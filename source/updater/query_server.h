// The update query's HTTP request, over WinInet (Windows flavour) or libcurl
// (macOS flavour).
#pragma once

#include "host/host.h"

// Sends a GET for the address in buffer (a zero-terminated text of
// kServerReplySize bytes) and replaces it by the reply: its first 100 bytes
// (Windows flavour) or 255 (macOS flavour), zero-terminated. The request is
// https only, follows no redirect, trusts the host's CA file when one is set,
// and gives up after 3 s without a connection or 5 s in all. False, with the
// address left in buffer, when the client cannot start, and in the Windows
// flavour when the request does not open. False with buffer emptied when the
// transfer fails, is cut, or ends with a status other than 200.
Bool QueryServer(char* buffer);
