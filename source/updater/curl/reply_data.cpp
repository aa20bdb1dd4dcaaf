/*
 * Gathers a transfer piece by piece in one ReplyText, whose room shrinks with each call until
 * further bytes are dropped.
 */
#include "updater/curl/reply_data.h"

#include <algorithm>
#include <cassert>

std::size_t AppendReplyData(char* data, std::size_t size, std::size_t count, void* text)
{
    assert(text);
    ReplyText& reply = *static_cast<ReplyText*>(text);
    const std::size_t bytes = size * count;
    // kept stays within kReplyKept, so this cannot wrap: with 250 bytes kept, 5 of 10 new ones are
    // appended.
    const std::size_t room = ReplyText::kReplyKept - reply.kept.size();
    reply.kept.append(data, std::min(bytes, room));
    return bytes;
}
