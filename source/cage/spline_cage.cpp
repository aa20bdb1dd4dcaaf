/*
 * Manages the records of a cage over its lifetime: initial parameters, copying, emptying, and
 * matching them to the live children. Joint records name splines by their place in the spline
 * list, so copying must keep the list order. A copied spline record still points at the source's
 * child until MatchChildren re-points it by the stamp in the child's container.
 */
#include "cage/spline_cage.h"

#include "cage/cage_ids.h"
#include "corvella/corvella_ids.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "main/registration.h"
#include "main/resource_ids.h"

namespace
{

// Appends a copy of every record of from to to; false when one cannot be allocated.
template <typename T> Bool AppendCopies(const RecordArray<T>& from, RecordArray<T>& to)
{
    for (Int32 i = 0; i < from.GetCount(); ++i)
    {
        T* copy = to.AppendNew();
        if (!copy)
            return false;
        *copy = from[i];
    }
    return true;
}

} // namespace

SplineCage::~SplineCage()
{
    patches.Clear();
    joints.Clear();
    splines.Clear();
}

NodeData* SplineCage::Alloc()
{
    return NewObjClear<SplineCage>();
}

Bool SplineCage::Init(GeListNode* node)
{
    splines.Clear();
    joints.Clear();
    BaseContainer& bc = *static_cast<BaseList2D*>(node)->GetDataInstance();
    bc.SetFloat(SPLINECAGE_TOLERANCE, 0.1);
    bc.SetBool(SPLINECAGE_AUTOBUILD, false);
    bc.SetBool(SPLINECAGE_SHOWPATCHES, true);
    // The subdivision values come from the shared tool settings, so a new cage starts with what
    // those hold at this moment.
    bc.SetInt32(SPLINECAGE_SUBDIV_U, g_patchToolSettings.subdivU);
    bc.SetInt32(SPLINECAGE_SUBDIV_V, g_patchToolSettings.subdivV);
    bc.SetBool(SPLINECAGE_TRIANGLE_QUADS, g_patchToolSettings.triangleQuads);
    bc.SetBool(SPLINECAGE_AUTOSUBDIV, false);
    bc.SetFloat(SPLINECAGE_SEGMENTLENGTH, 10.0);
    bc.SetBool(SPLINECAGE_MULTIPATCH, true);
    for (Int32 i = 0; i < SPLINECAGE_INITIAL_PATCHES; ++i)
        bc.SetBool(SplineCagePatchId(i), true);
    bc.SetString(SPLINECAGE_VERSION, kCorvellaVersionText);
    return true;
}

void SplineCage::Free(GeListNode*)
{
    ClearRecords();
}

Bool SplineCage::CopyTo(NodeData* dest, const GeListNode* snode, GeListNode*, Int32)
{
    SplineCage& copy = *static_cast<SplineCage*>(dest);
    // The copies are appended, so the spline indices in the joint records stay right only when
    // dest starts with empty lists.
    if (!AppendCopies(splines, copy.splines) || !AppendCopies(joints, copy.joints) ||
        !AppendCopies(patches, copy.patches))
        return false;
    // Set after the three lists, so a failed copy leaves dest's own count.
    copy.handleCount = handleCount;
    if (BaseDocument* doc = snode->GetDocument())
        for (GeListNode* child = snode->GetDown(); child; child = child->GetNext())
            doc->AddUndo(UNDOTYPE_CHANGE, static_cast<BaseList2D*>(child));
    return true;
}

Int32 SplineCage::GetHandleCount(BaseObject*)
{
    return handleCount;
}

void SplineCage::ClearRecords()
{
    patches.Clear();
    joints.Clear();
    splines.Clear();
    // Handles stand for joint ids, so the count must go with the joints.
    handleCount = 0;
}

Bool SplineCage::MatchChildren(BaseObject* op)
{
    Int32 i = 0;
    for (BaseObject* child = op->GetDown(); child; child = child->GetNext())
    {
        // This must stay the same test as in CollectSplines, or i no longer runs in step with the
        // records.
        if (child->GetType() != Ospline || !child->GetDeformMode())
            continue;
        // The bounds test comes first because there may be more used children than records. A
        // mismatch leaves the records before it already re-pointed.
        if (i >= splines.GetCount() ||
            child->GetDataInstance()->GetInt32(SPLINECAGE_STAMP) != splines[i].stamp)
            return false;
        splines[i].spline = static_cast<SplineObject*>(child);
        ++i;
    }
    // Too few children fail as well: with four records and three used children, i ends at 3.
    return i == splines.GetCount();
}

Bool RegisterSplineCage()
{
    return RegisterObjectWithIcon(ID_SPLINECAGE_OBJECT, MenuName("#$1 ", IDS_SPLINECAGE_NAME),
                                  SplineCage::Alloc, "Osplinecage", "icon_splinecage.tif");
}
