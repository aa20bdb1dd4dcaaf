/*
 * Writes a test archive through libzip: each entry becomes a source, gets its attributes and
 * compression, and reaches the disk when the archive is closed.
 */
#include "zip_maker.h"

#include <zip.h>

#include <cstdio>
#include <fstream>

bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries)
{
    std::remove(path.c_str());
    if (entries.empty())
    {
        // A lone end-of-central-directory record, its remaining bytes zero; libzip leaves no file
        // behind for an archive without entries.
        const char end[22] = {'P', 'K', 5, 6};
        return static_cast<bool>(std::ofstream(path, std::ios::binary).write(end, sizeof end));
    }
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipEntry& entry : entries)
    {
        // The final 0 keeps the buffer with the caller, so entries must stay alive until zip_close
        // reads it.
        zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0)
        {
            // A source that was not added still belongs to the caller.
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        const auto at = static_cast<zip_uint64_t>(index);
        if (zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, entry.attributes) !=
                0 ||
            zip_set_file_compression(archive, at, entry.compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     0) != 0)
        {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}
