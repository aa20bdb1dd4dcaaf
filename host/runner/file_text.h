// The whole text of a file, read only from a regular file and only up to a size cap, so that
// a folder, a device or an endless stream given as a file is refused instead of read forever.
#pragma once

#include <cstddef>
#include <string>

// Reads the file at path into text. False with the reason in problem when it cannot be opened,
// is not a regular file (a folder, a device, a FIFO: opening never waits for a writer), holds
// more than maxBytes bytes, or a read fails.
bool ReadFileText(const std::string& path, std::size_t maxBytes, std::string& text,
                  std::string& problem);
