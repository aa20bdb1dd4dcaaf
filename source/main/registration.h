// Shared steps of the plug-in registrations.
#pragma once

#include "host/host.h"

// The icon file of the resource folder, or null when it is missing or broken (the
// registration then goes on without an icon). The caller frees it after registering.
BaseBitmap* LoadPluginIcon(const char* file);

// The name of a menu entry: a menu-order prefix ("#$1 " ...) and a string resource.
String MenuName(const char* prefix, Int32 stringId);

// Registers an object plug-in with its icon, freed right after the call whatever the
// answer; answers the host's answer.
Bool RegisterObjectWithIcon(Int32 id, const String& name, DataAllocator* alloc,
                            const char* description, const char* iconFile);
