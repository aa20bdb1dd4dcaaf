/*
 * Copies the stored parameters into a plain struct without range checks, so a negative count or
 * length reaches the caller as it is.
 */
#include "cage/cage_settings.h"

#include "cage/cage_ids.h"

CageSettings ReadCageSettings(const BaseContainer& bc)
{
    CageSettings settings;
    settings.tolerance = bc.GetFloat(SPLINECAGE_TOLERANCE);
    settings.autoBuild = bc.GetBool(SPLINECAGE_AUTOBUILD);
    settings.showPatches = bc.GetBool(SPLINECAGE_SHOWPATCHES);
    settings.subdivU = bc.GetInt32(SPLINECAGE_SUBDIV_U);
    settings.subdivV = bc.GetInt32(SPLINECAGE_SUBDIV_V);
    settings.triangleQuads = bc.GetBool(SPLINECAGE_TRIANGLE_QUADS);
    settings.autoSubdiv = bc.GetBool(SPLINECAGE_AUTOSUBDIV);
    settings.segmentLength = bc.GetFloat(SPLINECAGE_SEGMENTLENGTH);
    settings.multiPatch = bc.GetBool(SPLINECAGE_MULTIPATCH);
    settings.flip = bc.GetBool(SPLINECAGE_FLIP);
    return settings;
}

Bool PatchEnabled(const BaseContainer& bc, Int32 i)
{
    // The id follows from the index alone, so the checkbox belongs to a patch's number, not its
    // shape.
    return bc.GetBool(SplineCagePatchId(i));
}
