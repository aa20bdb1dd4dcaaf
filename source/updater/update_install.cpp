#include "updater/update_install.h"

#include "updater/entry_path.h"

#include "host/io/url.h"
#include "host/io/zip_file.h"

#include <cassert>

namespace
{

#if defined(CORVELLA_WINDOWS)
constexpr const char* kLibraryFile = "corvella.xdl64";
#else
constexpr const char* kLibraryFile = "corvella.xlib";
#endif

Bool IsFolderEntry(const ZipFileInfo& info)
{
    return (info.attributes & ZIP_FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Bool IsLinkEntry(const ZipFileInfo& info)
{
    return ((info.attributes >> 16) & ZIP_UNIX_TYPE_MASK) == ZIP_UNIX_TYPE_LINK;
}

// Whether the archive has entries and every one of them may be unpacked; all
// are checked before anything is touched, and one bad entry rejects the whole
// archive.
Bool CheckArchive(ZipFile& archive)
{
    if (!archive.GoToFirstFile())
    {
        GetDefaultLogger().Write(String("No files in ZIP archive."));
        return false;
    }
    do
    {
        ZipFileInfo info;
        if (!archive.GetCurrentFileInfo(info) || IsLinkEntry(info) || !IsSafeEntryPath(info.name))
            return false;
    } while (archive.GoToNextFile());
    return true;
}

// Moves the library aside, unpacks the archive, and puts the library back when
// the unpack left none of the new one.
void ReplaceLibrary(ZipFile& archive, const Filename& folder)
{
    const Filename library = folder.Join(kLibraryFile);
    const Filename movedAside = folder.Join("temp.dat");
    if (!GeFMove(library, movedAside))
        return;
    Bool unpacked = false;
    InstallUpdate(archive, folder, &unpacked);
    if (!unpacked || !GeFExist(library, false))
        GeFMove(movedAside, library);
}

} // namespace

Bool InstallUpdate(ZipFile& archive, const Filename& folder, Bool* unpacked)
{
    assert(unpacked);
    *unpacked = true;
    for (Bool more = archive.GoToFirstFile(); more && *unpacked; more = archive.GoToNextFile())
    {
        ZipFileInfo info;
        if (!archive.GetCurrentFileInfo(info))
            *unpacked = false;
        else if (!IsFolderEntry(info))
            *unpacked = archive.ExtractCurrentFile(folder, ZIP_EXTRACT_CREATE_SUBDIR, nullptr);
    }
    archive.Close();
    return Url(folder.Join("update.zip")).IoDelete(true, false);
}

void InstallDownloadedUpdate()
{
    const Filename folder = GeGetPluginPath();
    const Filename archivePath = folder.Join("update.zip");
    if (!GeFExist(archivePath, false))
        return;
    ZipFile* archive = ZipFile::Alloc();
    if (!archive)
        return;
    if (archive->Open(archivePath, true) && CheckArchive(*archive))
        ReplaceLibrary(*archive, folder);
    ZipFile::Free(archive);
}
