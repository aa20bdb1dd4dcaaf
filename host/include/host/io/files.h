// Files: existence, deletion and moves.
#pragma once

#include "host/core/filename.h"

Bool GeFExist(const Filename& name, Bool isdir = false);
Bool GeFKill(const Filename& name, Int32 flags = 0);
// Moves (renames) a file, replacing an existing target.
Bool GeFMove(const Filename& source, const Filename& dest);
