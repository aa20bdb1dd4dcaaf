/*
 * Checks, deletes and renames files through the std::filesystem calls that take an error code, so
 * a file system failure answers false instead of throwing.
 */
#include "host/io/files.h"

#include <filesystem>

Bool GeFExist(const Filename& name, Bool isdir)
{
    std::error_code ec;
    const std::filesystem::path path(name.ToUtf8());
    return isdir ? std::filesystem::is_directory(path, ec)
                 : std::filesystem::is_regular_file(path, ec);
}

Bool GeFKill(const Filename& name, Int32)
{
    std::error_code ec;
    // remove also answers false, without an error, when nothing was there.
    return std::filesystem::remove(std::filesystem::path(name.ToUtf8()), ec) && !ec;
}

Bool GeFMove(const Filename& source, const Filename& dest)
{
    std::error_code ec;
    std::filesystem::rename(source.ToUtf8(), dest.ToUtf8(), ec);
    return !ec;
}
