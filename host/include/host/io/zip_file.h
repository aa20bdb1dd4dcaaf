// The host's ZIP library, over libzip: reading an archive entry by entry and unpacking entries.
#pragma once

#include "host/core/filename.h"

enum : UInt32
{
    // DOS attribute of a folder entry, in the low word of ZipFileInfo::attributes.
    ZIP_FILE_ATTRIBUTE_DIRECTORY = 0x10,
    // Unix file types in the high word of ZipFileInfo::attributes (mode & ZIP_UNIX_TYPE_MASK).
    ZIP_UNIX_TYPE_MASK = 0170000,
    ZIP_UNIX_TYPE_LINK = 0120000,
    // ExtractCurrentFile: the entry lands at its stored path below the folder, missing folders
    // made; without it, at its last path component in the folder.
    ZIP_EXTRACT_CREATE_SUBDIR = 1,
};

struct ZipFileInfo
{
    String name;           // the entry's path as stored, "/" between components
    UInt32 attributes = 0; // the stored external attributes: DOS in the low word, Unix mode high
    Int64 size = 0;        // the unpacked size in bytes
};

class ZipFile
{
  public:
    // A closed archive object, or null when memory is short.
    static ZipFile* Alloc();
    // Closes and frees zf; zf is null afterwards.
    static void Free(ZipFile*& zf);

    // Opens the archive file; readOnly must be true (the host writes no archives). False when
    // the file is missing, is no archive, or is broken or cut (its directory and entries
    // disagree). An open archive is closed first.
    Bool Open(const Filename& name, Bool readOnly);
    void Close();

    // Makes the first entry (in archive order) the current one; false when there is none.
    Bool GoToFirstFile();
    // Makes the next entry the current one; false after the last.
    Bool GoToNextFile();
    // The current entry's name, attributes and size; false without a current entry.
    Bool GetCurrentFileInfo(ZipFileInfo& info) const;
    // Unpacks the current entry below folder (see ZIP_EXTRACT_CREATE_SUBDIR), replacing a file
    // of that name; a name ending in "/" makes a folder. The name is not checked: "../x" lands
    // above folder. password: unused, the host unpacks no encrypted entries (null). False
    // without a current entry, when the entry's data is broken (its checksum fails) or encrypted,
    // or when the file cannot be written; a partly written file may remain.
    Bool ExtractCurrentFile(const Filename& folder, UInt32 flags, const char* password = nullptr);

    ZipFile() = default;
    ~ZipFile();
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

  private:
    struct zip* archive_ = nullptr;
    Int64 count_ = 0;
    Int64 current_ = -1;
};
