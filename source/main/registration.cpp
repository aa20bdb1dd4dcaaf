#include "main/registration.h"

namespace
{
// Generator (4) and input (8): the objects build a cache from their children.
constexpr Int32 kObjectInfo = OBJECT_GENERATOR | OBJECT_INPUT;
// Objects keep no data of their own on disk beyond their container.
constexpr Int32 kDiskLevel = 0;
} // namespace

BaseBitmap* LoadPluginIcon(const char* file)
{
    return BaseBitmap::LoadResourceImage(String(file), 1.0);
}

String MenuName(const char* prefix, Int32 stringId)
{
    return String(prefix) + GeLoadString(stringId);
}

Bool RegisterObjectWithIcon(Int32 id, const String& name, DataAllocator* alloc,
                            const char* description, const char* iconFile)
{
    BaseBitmap* icon = LoadPluginIcon(iconFile);
    const Bool ok =
        RegisterObjectPlugin(id, name, kObjectInfo, alloc, String(description), icon, kDiskLevel);
    BaseBitmap::Free(icon);
    return ok;
}
