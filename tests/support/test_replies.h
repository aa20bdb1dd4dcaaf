// Short forms of the loopback server's replies, beside ReplyOf.
#pragma once

#include "test_server.h"

#include <string>
#include <vector>

inline TestReply Reply(int status, std::vector<std::string> parts)
{
    TestReply reply = ReplyOf(std::move(parts));
    reply.status = status;
    return reply;
}

// Announces length bytes and cuts the connection after the parts.
inline TestReply CutReply(std::vector<std::string> parts, std::int64_t length)
{
    TestReply reply = ReplyOf(std::move(parts));
    reply.announcedLength = length;
    return reply;
}

inline TestReply Redirect(const std::string& location)
{
    TestReply reply = Reply(302, {});
    reply.location = location;
    return reply;
}
