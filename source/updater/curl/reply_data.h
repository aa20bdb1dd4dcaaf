// The update reply as libcurl delivers it, kept within what g_serverReply can hold.
#pragma once

#include <cstddef>
#include <string>

// The reply received so far: at most kReplyKept bytes of it; the rest is dropped, so a long
// reply takes no more memory than a short one.
struct ReplyText
{
    static constexpr std::size_t kReplyKept = 255;
    std::string kept;
};

// libcurl's write function: appends the size * count bytes of data to the ReplyText text as
// far as it has room, and answers size * count, so the transfer goes on to its end.
std::size_t AppendReplyData(char* data, std::size_t size, std::size_t count, void* text);
