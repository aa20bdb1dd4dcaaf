/*
 * Holds the single settings object; calling WritePatchToolDefaults again would overwrite whatever
 * the select tool's dialog has set since.
 */
#include "main/patch_tool_settings.h"

PatchToolSettings g_patchToolSettings = {};

void WritePatchToolDefaults()
{
    g_patchToolSettings.subdivU = 8;
    g_patchToolSettings.subdivV = 8;
    g_patchToolSettings.triangleQuads = true;
    g_patchToolSettings.autoRename = true;
    g_patchToolSettings.nameLength = 6;
    g_patchToolSettings.nameSeparator[0] = '>';
    g_patchToolSettings.nameSeparator[1] = 0;
}
