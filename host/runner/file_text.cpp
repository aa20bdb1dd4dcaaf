#include "file_text.h"

#include "file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace
{

// What a path that is not a regular file is, for the message.
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string SizeText(std::size_t bytes)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                             : std::to_string(bytes) + " bytes";
}

bool Fail(std::string& problem, std::string text)
{
    problem = std::move(text);
    return false;
}

} // namespace

bool ReadFileText(const std::string& path, std::size_t maxBytes, std::string& text,
                  std::string& problem)
{
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.Get() < 0)
        return Fail(problem, std::strerror(errno));
    struct stat info = {};
    if (fstat(file.Get(), &info) != 0)
        return Fail(problem, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return Fail(problem, std::string("it is ") + KindOf(info.st_mode) + ", not a file");
    const std::string tooLarge = "it is larger than " + SizeText(maxBytes);
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return Fail(problem, tooLarge);

    // The file may grow while it is read: read to its end, but never past the cap.
    text.clear();
    text.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[1 << 16];
    for (;;)
    {
        const ssize_t got = read(file.Get(), chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail(problem, std::strerror(errno));
        if (got == 0)
            break;
        if (static_cast<std::size_t>(got) > maxBytes - text.size())
            return Fail(problem, tooLarge);
        text.append(chunk, static_cast<std::size_t>(got));
    }
    return true;
}
