// The install of a downloaded update archive into the plug-in folder, at the
// host's last end.
#pragma once

#include "host/host.h"
#include "host/io/zip_file.h"

// The install step of PluginEnd. When "update.zip" lies in the plug-in folder
// and every entry of it passes the check (the archive opens and has entries;
// each is no link, and its path stays inside the folder and is no top-level
// "temp.dat" or "update.zip"), moves the library file ("corvella.xdl64" or
// "corvella.xlib") to "temp.dat" and unpacks the archive over the folder
// (InstallUpdate). When an entry fails to unpack or no library file lies in the
// folder afterwards, "temp.dat" goes back to the library's name, so the plug-in
// still loads at the next start. An archive that fails the check stays where it
// is and nothing else is touched; one without entries writes "No files in ZIP
// archive." to the default logger. When the library cannot be moved, the
// archive waits for a later end.
void InstallDownloadedUpdate();

// Unpacks every file entry of the open archive (folder entries are skipped: the
// files make their folders) at its path below folder, replacing files there, in
// archive order, stopping at the first that fails; closes the archive and
// deletes "update.zip" from folder. *unpacked: whether every entry unpacked.
// Answers whether the deletion succeeded.
Bool InstallUpdate(ZipFile& archive, const Filename& folder, Bool* unpacked);
