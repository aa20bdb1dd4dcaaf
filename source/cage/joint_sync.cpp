#include "cage/joint_sync.h"

#include "cage/closest_spline_param.h"
#include "cage/used_splines.h"

#include "corvella/host_blocks.h"

#include <cassert>

namespace
{

SplineObject* SplineOf(const CageSplineArray& splines, const CageJoint& joint)
{
    assert(joint.spline >= 0 && joint.spline < splines.GetCount());
    return splines[joint.spline].spline;
}

// The first and one-past-last places of the records of joint i's id around i.
Int32 JointBegin(const CageJointArray& joints, Int32 i)
{
    while (i > 0 && joints[i - 1].id == joints[i].id)
        --i;
    return i;
}

Int32 JointEnd(const CageJointArray& joints, Int32 i)
{
    const Int32 id = joints[i].id;
    while (i < joints.GetCount() && joints[i].id == id)
        ++i;
    return i;
}

// The edited spline b with what the walk needs of it.
struct EditedSpline
{
    SplineObject* spline;
    Int32 index;
    Matrix mg;
    Matrix inverse;
    const SplineLengthData* length; // measured before anything moved
    Bool measurable;
};

// A vertex record G of another spline: its vertex moves to w and its parameter is re-read.
void MoveOtherVertex(SplineObject* g, SplineLengthData* length, CageJoint& joint, const Vector& w)
{
    g->GetPointW()[joint.point] = InvertMatrix(g->GetMg()) * w;
    g->Message(MSG_UPDATE);
    // A spline that cannot be measured answers 0, the parameter such a spline's vertices have.
    length->Init(g, 0);
    joint.t = length->GetSegmentLength(0, joint.point);
}

// An on-segment record G of another spline while b holds the joint's vertex: G's parameter is
// re-found near w, and w and b's vertex go to that point. False when g cannot be measured.
Bool PullOntoOther(SplineObject* g, SplineLengthData* length, CageJoint& joint,
                   const EditedSpline& b, Int32 bPoint, Vector& w)
{
    if (!length->Init(g, 0))
        return false;
    joint.t = ClosestSplineParam(g, length, w, joint.t);
    w = g->GetMg() * g->GetSplinePoint(length->UniformToNatural(joint.t), 0);
    b.spline->GetPointW()[bPoint] = b.inverse * w;
    b.spline->Message(MSG_UPDATE);
    return true;
}

// Carries the joint of record r (of b) to b's shape. False as SyncSpline.
Bool FollowJoint(const CageSplineArray& splines, CageJointArray& joints, const Matrix& inverseCage,
                 const EditedSpline& b, SplineLengthData* other, Int32 r)
{
    CageJoint& own = joints[r];
    if (own.point >= b.spline->GetPointCount())
        return false;
    Vector w;
    if (own.point >= 0)
    {
        w = b.mg * b.spline->GetPointR()[own.point];
        own.position = inverseCage * w;
    }
    else
    {
        if (!b.measurable)
            return false;
        w = b.mg * b.spline->GetSplinePoint(b.length->UniformToNatural(own.t), 0);
    }
    const Int32 ownPoint = own.point;
    const Int32 end = JointEnd(joints, r);
    for (Int32 i = JointBegin(joints, r); i < end; ++i)
    {
        CageJoint& joint = joints[i];
        if (joint.spline != b.index)
        {
            SplineObject* g = SplineOf(splines, joint);
            if (joint.point >= g->GetPointCount())
                return false;
            if (joint.point >= 0)
                MoveOtherVertex(g, other, joint, w);
            else if (ownPoint >= 0 && !PullOntoOther(g, other, joint, b, ownPoint, w))
                return false;
        }
        joint.position = inverseCage * w;
    }
    return true;
}

} // namespace

void MoveJoint(const CageSplineArray& splines, CageJointArray& joints, Int32 id, const Vector& g,
               const Matrix& inverseCage, Bool synchronise)
{
    const Int32 count = joints.GetCount();
    for (Int32 i = 0; i < count; ++i)
    {
        CageJoint& joint = joints[i];
        if (joint.id != id || joint.point < 0)
            continue;
        SplineObject* spline = SplineOf(splines, joint);
        if (!spline || joint.point >= spline->GetPointCount())
            continue;
        joint.position = inverseCage * g;
        spline->GetPointW()[joint.point] = InvertMatrix(spline->GetMg()) * g;
        spline->Message(MSG_UPDATE);
        if (synchronise)
            SyncSpline(splines, joints, inverseCage, spline);
    }
}

Bool SyncSpline(const CageSplineArray& splines, CageJointArray& joints, const Matrix& inverseCage,
                BaseObject* b)
{
    const Int32 index = FindSplineIndex(splines, b);
    if (index < 0)
        return true;
    LengthDataPtr ownLength(SplineLengthData::Alloc());
    LengthDataPtr otherLength(SplineLengthData::Alloc());
    if (!ownLength || !otherLength)
        return false;
    SplineObject* spline = splines[index].spline;
    const Matrix mg = spline->GetMg();
    const Bool measurable = ownLength->Init(spline, 0);
    const EditedSpline edited{spline, index, mg, InvertMatrix(mg), ownLength.get(), measurable};
    Int32 r = 0;
    while (r < joints.GetCount())
    {
        if (joints[r].spline != index)
        {
            ++r;
            continue;
        }
        if (!FollowJoint(splines, joints, inverseCage, edited, otherLength.get(), r))
            return false;
        r = JointEnd(joints, r);
    }
    return true;
}
