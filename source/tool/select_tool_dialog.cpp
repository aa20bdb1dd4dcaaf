/*
 * Moves values between the panel's gadgets and the global patch tool settings. Opening the panel
 * fills the gadgets from the settings, and a changed gadget is written straight back, so the next
 * preview drawing already uses a new subdivision. The dialog keeps no copy of its own.
 */
#include "tool/select_tool_dialog.h"

#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"

#include <limits>

namespace
{

constexpr Int32 kMinSubdivisions = 1;
constexpr Int32 kMaxSubdivisions = 128;
constexpr Int32 kAnyInt32Min = std::numeric_limits<Int32>::min();
constexpr Int32 kAnyInt32Max = std::numeric_limits<Int32>::max();

} // namespace

Bool SelectToolDialog::CreateLayout()
{
    return LoadDialogResource(DLG_SELECTTOOL, nullptr, 0);
}

Bool SelectToolDialog::InitValues()
{
    const PatchToolSettings& settings = g_patchToolSettings;
    SetInt32(IDC_SUBDIV_U, settings.subdivU, kMinSubdivisions, kMaxSubdivisions, 1, false,
             kAnyInt32Min, kAnyInt32Max);
    SetInt32(IDC_SUBDIV_V, settings.subdivV, kMinSubdivisions, kMaxSubdivisions, 1, false,
             kAnyInt32Min, kAnyInt32Max);
    SetBool(IDC_TRIANGLE_QUADS, settings.triangleQuads);
    SetBool(IDC_AUTONAME, settings.autoRename);
    // Unlike the subdivisions, the name length gets the full Int32 range in both pairs of limits,
    // so the panel does not restrict it.
    SetInt32(IDC_NAME_LENGTH, settings.nameLength, kAnyInt32Min, kAnyInt32Max, 1, false,
             kAnyInt32Min, kAnyInt32Max);
    String separator;
    separator.SetCString(settings.nameSeparator, -1, STRINGENCODING::BIT7);
    SetString(IDC_NAME_SEPARATOR, separator);
    return HasToolData();
}

Bool SelectToolDialog::Command(Int32 id, const BaseContainer& msg)
{
    PatchToolSettings& settings = g_patchToolSettings;
    switch (id)
    {
    case IDC_SUBDIV_U:
        GetInt32(IDC_SUBDIV_U, settings.subdivU);
        break;
    case IDC_SUBDIV_V:
        GetInt32(IDC_SUBDIV_V, settings.subdivV);
        break;
    case IDC_AUTONAME:
        GetBool(IDC_AUTONAME, settings.autoRename);
        break;
    case IDC_NAME_LENGTH:
        GetInt32(IDC_NAME_LENGTH, settings.nameLength);
        break;
    case IDC_NAME_SEPARATOR:
    {
        String text;
        GetString(IDC_NAME_SEPARATOR, text);
        // The size argument bounds the copy, so longer text is cut to what the settings buffer
        // holds. Reading the buffer back and showing it keeps gadget and setting equal: typing
        // "ab" leaves "a" in both.
        text.GetCString(settings.nameSeparator, sizeof settings.nameSeparator,
                        STRINGENCODING::BIT7);
        String kept;
        kept.SetCString(settings.nameSeparator, -1, STRINGENCODING::BIT7);
        SetString(IDC_NAME_SEPARATOR, kept);
        break;
    }
    case IDC_TRIANGLE_QUADS:
        GetBool(IDC_TRIANGLE_QUADS, settings.triangleQuads);
        break;
    default:
        break;
    }
    return true;
}

Bool SelectToolDialog::HasToolData()
{
    // Asks about the document active at the time of the call. InitValues fills the gadgets first,
    // so they show the settings even when this answers false.
    return GetToolData(GetActiveDocument(), ID_SELECT_TOOL) != nullptr;
}
