/*
 * Joins shortened object names into one string, taking the cut length and the separator from the
 * global tool settings at each call. A count of 0 or less gives an empty name.
 */
#include "corvella/naming.h"

#include "main/patch_tool_settings.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

String BuildPatchName(const BaseObject* const* objects, Int32 count)
{
    assert(count <= 0 || objects);
    const PatchToolSettings& settings = g_patchToolSettings;
    String separator;
    // The separator is read within its field, whatever the dialog left in it.
    separator.SetCString(
        settings.nameSeparator,
        static_cast<Int32>(strnlen(settings.nameSeparator, std::size(settings.nameSeparator))),
        STRINGENCODING::BIT7);
    String result;
    for (Int32 i = 0; i < count; ++i)
    {
        if (i > 0)
            result += separator;
        const String name = objects[i]->GetName();
        // The clamp keeps the cut within the name: for Curve, a length of 10 becomes 5 and -1
        // becomes 0.
        result += name.SubStr(0, std::clamp(settings.nameLength, 0, name.GetLength()));
    }
    return result;
}
