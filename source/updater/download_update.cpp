#include "updater/download_update.h"

#include "host/io/url.h"

#include <cmath>

namespace
{

// The host's major version: 25 for 25004, 2023 for 2023000.
Int32 HostMajorVersion()
{
    return static_cast<Int32>(std::floor(GetHostVersion() / 1000.0));
}

// Writes block to file, replacing it; a partly written file is deleted, so that
// no broken archive waits for the install.
Bool WriteArchive(const Url& file, const void* block, Int32 size)
{
    OutputStreamRef out = file.OpenOutputStream();
    if (!out)
        return false;
    const Bool written = out.Write(block, size);
    const Bool closed = out.Close();
    if (written && closed)
        return true;
    file.IoDelete(true);
    return false;
}

} // namespace

Bool DownloadUpdate(const String& url, Int32 size)
{
    if (size < 1)
        return false;
    Url address;
    address.SetUrl(url + String::IntToString(HostMajorVersion()));
    InputStreamRef in = address.OpenInputStream();
    if (!in)
        return false;
    char* block = NewMemClear<char>(size);
    if (!block)
        return false;
    const Bool read = in.ReadExactly(block, size);
    in.Close();
    Bool ok = false;
    if (read)
    {
        Url file(GeGetPluginPath().Join("update.zip"));
        ok = WriteArchive(file, block, size);
    }
    DeleteMem(block);
    return ok;
}
