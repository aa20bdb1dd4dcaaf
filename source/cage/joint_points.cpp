/*
 * Converts joint records that have no vertex (point below 0) into records that name one, one
 * record per round. A round measures the record's spline, has the host insert a point, finds the
 * index it took by comparing the points with a copy of the old ones, and corrects the indices held
 * by other records of that spline. The list is searched afresh each round, while one length object
 * is shared and initialised again for each record.
 */
#include "cage/joint_points.h"

#include "corvella/host_blocks.h"
#include "main/geometry_helpers.h"

#include <cassert>
#include <cstring>

namespace
{

// The first on-segment record whose spline exists, or -1.
Int32 NextOnSegmentRecord(const CageSplineArray& splines, const CageJointArray& joints)
{
    for (Int32 i = 0; i < joints.GetCount(); ++i)
    {
        const CageJoint& joint = joints[i];
        assert(joint.spline >= 0 && joint.spline < splines.GetCount());
        if (joint.point < 0 && splines[joint.spline].spline)
            return i;
    }
    return -1;
}

// The first of the old points that differs from its copy (a NaN counts as different), or the
// old count when the new point was appended.
Int32 FindInsertedPoint(const Vector* points, const Vector* copy, Int32 count)
{
    // With old points A, B, C and new points A, X, B, C the scan stops at 1; with A, B, C, X it
    // finds no difference and the count, 3, is the new index.
    for (Int32 k = 0; k < count; ++k)
        if (!(points[k].x == copy[k].x && points[k].y == copy[k].y && points[k].z == copy[k].z))
            return k;
    return count;
}

Bool InsertPoint(BaseDocument* doc, SplineObject* spline, Float natural)
{
    BaseContainer settings;
    settings.SetInt32(MDATA_SPLINE_INSERT_MODE, 0);
    settings.SetFloat(MDATA_SPLINE_INSERT_PARAMETER, natural);
    return RunModelingCommand(ID_MODELING_SPLINE_INSERT_POINT, doc, spline, &settings);
}

// Gives record r a vertex of its own. False as InsertJointPoints.
Bool GiveVertex(BaseDocument* doc, const CageSplineArray& splines, CageJointArray& joints,
                SplineLengthData* length, Int32 r)
{
    CageJoint& joint = joints[r];
    SplineObject* spline = splines[joint.spline].spline;
    if (!length->Init(spline, 0))
        return false;
    const Int32 count = spline->GetPointCount();
    HostBlock<Vector> copy = AllocHostBlock<Vector>(count);
    // A null block is a failure only when there are points to copy.
    if (!copy && count > 0)
        return false;
    if (count > 0)
        std::memcpy(copy.get(), spline->GetPointR(), sizeof(Vector) * static_cast<size_t>(count));
    doc->AddUndo(UNDOTYPE_CHANGE, spline);
    // The record's t is a uniform parameter and the command takes a natural one, so this
    // conversion relies on the Init above for this very spline.
    if (!InsertPoint(doc, spline, length->UniformToNatural(joint.t)))
        return false;
    if (spline->GetPointCount() != count + 1)
        return false;
    const Int32 k = FindInsertedPoint(spline->GetPointR(), copy.get(), count);
    spline->GetPointW()[k] = InvertMatrix(spline->GetMl()) * joint.position;
    joint.point = k;
    // With k = 2, a record at vertex 2 moves to 3 and one at vertex 1 stays; on-segment records
    // are below k and keep their -1. Record r is left out because it already holds k.
    for (Int32 i = 0; i < joints.GetCount(); ++i)
        if (i != r && joints[i].spline == joint.spline && joints[i].point >= k)
            ++joints[i].point;
    spline->Message(MSG_UPDATE);
    return true;
}

} // namespace

Bool InsertJointPoints(BaseDocument* doc, BaseObject* cage, const CageSplineArray& splines,
                       CageJointArray& joints)
{
    assert(doc && cage);
    doc->AddUndo(UNDOTYPE_CHANGE_SMALL, cage);
    LengthDataPtr length(SplineLengthData::Alloc());
    if (!length)
        return false;
    // The loop ends because each success gives its record a point of 0 or more, which the search
    // then passes over.
    for (Int32 r = NextOnSegmentRecord(splines, joints); r >= 0;
         r = NextOnSegmentRecord(splines, joints))
        if (!GiveVertex(doc, splines, joints, length.get(), r))
            return false;
    return true;
}
