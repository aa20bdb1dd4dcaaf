/*
 * Walks a zip archive through libzip with a cursor. Open counts the entries and leaves current_ at
 * -1, the GoTo methods place it, and the info and extract methods work on the entry it names. A
 * current_ of 0 or more implies an open archive_, and Close resets both, so these methods need no
 * check of their own on the archive. Extraction works out a destination, makes folders as needed
 * and copies the bytes through a fixed buffer.
 */
#include "host/io/zip_file.h"

#include "host/memory/memory.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

struct ZipEntryCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Where an entry of that stored name lands below folder: the whole stored path, or its last
// component. Joined as text, so that an absolute name stays below the folder too.
std::filesystem::path Destination(const Filename& folder, const std::string& name, UInt32 flags)
{
    std::string relative = name;
    // Without the flag "docs/a/x.txt" becomes "x.txt". Trailing slashes go first, so the folder
    // "docs/a/" becomes "a" and not an empty name; a name without a slash stays whole, as npos + 1
    // wraps to 0.
    if (!(flags & ZIP_EXTRACT_CREATE_SUBDIR))
    {
        std::string trimmed = name;
        while (!trimmed.empty() && trimmed.back() == '/')
            trimmed.pop_back();
        relative = trimmed.substr(trimmed.find_last_of('/') + 1);
    }
    return std::filesystem::path(folder.ToUtf8() + "/" + relative);
}

// Copies the open entry's bytes into a new file at path, replacing a file there.
bool CopyEntry(zip_file_t* entry, const std::filesystem::path& path)
{
    std::error_code ec;
    // Removing first replaces a link at path instead of writing through it to its target. A folder
    // is left alone, since remove would delete an empty one, and fopen then fails on it.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(path, ec)))
        std::filesystem::remove(path, ec);
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    if (!out)
        return false;
    char buffer[64 * 1024];
    for (;;)
    {
        const zip_int64_t n = zip_fread(entry, buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out.get()) !=
            static_cast<std::size_t>(n))
            return false;
    }
    // release keeps the deleter from closing the file a second time, and the result shows whether
    // the last buffered bytes were written.
    return std::fclose(out.release()) == 0;
}

} // namespace

ZipFile* ZipFile::Alloc()
{
    return NewObjClear<ZipFile>();
}

void ZipFile::Free(ZipFile*& zf)
{
    DeleteObj(zf);
}

ZipFile::~ZipFile()
{
    Close();
}

Bool ZipFile::Open(const Filename& name, Bool readOnly)
{
    // The previous archive is closed even when this open then fails.
    Close();
    if (!readOnly)
        return false;
    int error = 0;
    // The consistency check makes libzip refuse an archive whose headers contradict each other.
    archive_ = zip_open(name.ToUtf8().c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive_)
        return false;
    count_ = zip_get_num_entries(archive_, 0);
    current_ = -1;
    return true;
}

void ZipFile::Close()
{
    // zip_discard frees the archive without trying to write anything back.
    if (archive_)
        zip_discard(archive_);
    archive_ = nullptr;
    count_ = 0;
    current_ = -1;
}

Bool ZipFile::GoToFirstFile()
{
    current_ = archive_ && count_ > 0 ? 0 : -1;
    return current_ == 0;
}

Bool ZipFile::GoToNextFile()
{
    // On the last entry the cursor stays: with 3 entries and current_ at 2, 3 >= 3 answers false.
    if (current_ < 0 || current_ + 1 >= count_)
        return false;
    ++current_;
    return true;
}

Bool ZipFile::GetCurrentFileInfo(ZipFileInfo& info) const
{
    if (current_ < 0)
        return false;
    zip_stat_t stat;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(current_), 0, &stat) != 0 ||
        zip_file_get_external_attributes(archive_, static_cast<zip_uint64_t>(current_), 0, &system,
                                         &attributes) != 0)
        return false;
    // info is filled only after both queries succeeded, so a failed call leaves it as it was.
    info.name = String(stat.name);
    info.attributes = attributes;
    info.size = static_cast<Int64>(stat.size);
    return true;
}

Bool ZipFile::ExtractCurrentFile(const Filename& folder, UInt32 flags, const char*)
{
    if (current_ < 0)
        return false;
    const char* stored = zip_get_name(archive_, static_cast<zip_uint64_t>(current_), 0);
    // An empty name is refused, and name.back() below relies on that.
    if (!stored || !*stored)
        return false;
    const std::string name(stored);
    const std::filesystem::path path = Destination(folder, name, flags);
    std::error_code ec;
    // Without the flag no parent is made, so a file entry needs folder to exist. An error here is
    // not checked, as the later steps fail without the parent.
    if ((flags & ZIP_EXTRACT_CREATE_SUBDIR) && path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    // A stored name ending in '/' is a folder. create_directories answers false for one that
    // already exists, so is_directory settles that case.
    if (name.back() == '/')
        return std::filesystem::create_directories(path, ec) ||
               std::filesystem::is_directory(path, ec);
    std::unique_ptr<zip_file_t, ZipEntryCloser> entry(
        zip_fopen_index(archive_, static_cast<zip_uint64_t>(current_), 0));
    return entry && CopyEntry(entry.get(), path);
}
