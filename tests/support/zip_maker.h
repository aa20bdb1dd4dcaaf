// Test archives made with libzip, entry by entry, with any name and attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipEntry
{
    std::string name;
    std::string data;
    // External attributes: DOS in the low word, the Unix mode in the high word.
    std::uint32_t attributes = 0100644u << 16;
    bool compressed = true;
};

// A Unix folder entry's attributes, and a symbolic link's (data: the target).
constexpr std::uint32_t kZipFolderAttributes = (040755u << 16) | 0x10u;
constexpr std::uint32_t kZipLinkAttributes = 0120777u << 16;

// Writes the entries in this order to path, replacing a file there; false on failure. No
// entries: the 22 bytes of an empty archive.
bool MakeZip(const std::string& path, const std::vector<ZipEntry>& entries);
