#include "cage/cell_tracing.h"

#include "cage/joint_lookup.h"
#include "cage/joint_sort.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace
{

constexpr Int32 kMaxCorners = 4;
// A side spanning less than this in parameter drops its cell.
constexpr Float kMinSideSpan = 0.001;

// One walk: record[0] the record the walk stands on, record[1] to record[3] the corners
// passed before it, newest first, each with the direction in which the walk left it along
// its spline; -1 and 0 when empty.
struct CagePath
{
    Int32 record[kMaxCorners] = {-1, -1, -1, -1};
    Int32 direction[kMaxCorners] = {};
};

void SetCentre(CagePatch& patch)
{
    Vector sum;
    for (Int32 k = 0; k < patch.sides; ++k)
        sum += patch.corner[k];
    patch.centre = sum * (1.0 / patch.sides);
    if (patch.sides == 3)
        patch.corner[3] = patch.corner[0];
}

// Each side ends at the next corner's joint on the side's spline, or at the spline's end in
// the side's direction when the spline holds no record of that joint.
void SetSideEnds(CagePatch& patch, const JointIdIndex& index, const CageJointArray& joints)
{
    for (Int32 k = 0; k < patch.sides; ++k)
    {
        const Int32 next = k + 1 < patch.sides ? k + 1 : 0;
        const Int32 end = index.Find(patch.sideSpline[k], patch.cornerJoint[next]);
        if (end >= 0)
            patch.sideEnd[k] = joints[end].t;
        else
            patch.sideEnd[k] = patch.sideDir[k] > 0 ? 1.0 : 0.0;
    }
}

Bool HasShortSide(const CagePatch& patch)
{
    for (Int32 k = 0; k < patch.sides; ++k)
        if (std::fabs(patch.sideEnd[k] - patch.sideStart[k]) < kMinSideSpan)
            return true;
    return false;
}

// The parameter span times the spline's length; on a closed spline a side may run through
// the parameter 0/1.
void SetSideLengths(CagePatch& patch, const CageSplineArray& splines)
{
    for (Int32 k = 0; k < patch.sides; ++k)
    {
        const Float start = patch.sideStart[k];
        const Float end = patch.sideEnd[k];
        Float span = std::fabs(end - start);
        if (patch.sideDir[k] > 0 && start > end)
            span = end + 1.0 - start;
        else if (patch.sideDir[k] < 0 && end > start)
            span = start + 1.0 - end;
        assert(patch.sideSpline[k] >= 0 && patch.sideSpline[k] < splines.GetCount());
        patch.sideLength[k] = span * splines[patch.sideSpline[k]].length;
    }
}

Bool SameCorners(const CagePatch& patch, const CageJointArray& joints, const CagePath& path,
                 Int32 sides)
{
    if (patch.sides != sides)
        return false;
    Int32 pairs = 0;
    for (Int32 k = 0; k < sides; ++k)
        for (Int32 m = 0; m < sides; ++m)
            if (patch.cornerJoint[k] == joints[path.record[m]].id)
                ++pairs;
    return pairs == sides;
}

// The walks of one search over a joint list sorted by (spline index, parameter). The patches
// found are indexed by their corners' joints, so that a closed loop is matched only against
// the patches that share a joint with it: a patch of the same corners always does.
class CellTracer
{
  public:
    CellTracer(const CageJointArray& joints, const CageSplineArray& splines,
               CagePatchArray& patches)
        : joints_(joints), splines_(splines), patches_(patches)
    {
    }

    // False when memory is short for the indexes.
    Bool Prepare() { return index_.Build(joints_) && FindSplineEnds() && InitPatchIndex(); }

    // Both walks from record.
    void TraceFrom(Int32 record)
    {
        for (const Int32 direction : {-1, +1})
        {
            CagePath path;
            path.record[0] = record;
            path.direction[0] = direction;
            TracePatch(path);
        }
    }

  private:
    Bool FindSplineEnds();
    Bool InitPatchIndex();
    Int32 NextJointOnSpline(Int32 record, Int32 direction) const;
    void TracePatch(CagePath path);
    Int32 ClosingSides(const CagePath& path, Int32 reached) const;
    void WalkOn(CagePath path, Int32 reached);
    Bool IsKnownCell(const CagePath& path, Int32 sides) const;
    void RecordCell(const CagePath& path, Int32 sides);
    Bool ReserveCornerEntries();
    void IndexCorners(Int32 patch, const CagePath& path, Int32 sides);

    const CageJointArray& joints_;
    const CageSplineArray& splines_;
    CagePatchArray& patches_;
    JointIdIndex index_;
    // Per spline: its first and its last record in list order, -1 when it holds none.
    HostBlock<Int32> firstRecord_;
    HostBlock<Int32> lastRecord_;
    // Per joint group: the newest corner entry of a patch at that joint, -1 when none; per
    // corner entry (patch * 4 + corner): the next older entry of the same group.
    HostBlock<Int32> groupHead_;
    HostBlock<Int32> entryNext_;
    Int32 entryCapacity_ = 0;
};

Bool CellTracer::FindSplineEnds()
{
    const Int32 count = splines_.GetCount();
    firstRecord_ = AllocHostBlock<Int32>(count);
    lastRecord_ = AllocHostBlock<Int32>(count);
    if (count > 0 && !(firstRecord_ && lastRecord_))
        return false;
    for (Int32 s = 0; s < count; ++s)
        firstRecord_[s] = lastRecord_[s] = -1;
    for (Int32 i = 0; i < joints_.GetCount(); ++i)
    {
        const Int32 spline = joints_[i].spline;
        assert(spline >= 0 && spline < count);
        if (firstRecord_[spline] < 0)
            firstRecord_[spline] = i;
        lastRecord_[spline] = i;
    }
    return true;
}

Bool CellTracer::InitPatchIndex()
{
    const Int32 groups = index_.GetGroupCount();
    groupHead_ = AllocHostBlock<Int32>(groups);
    if (groups > 0 && !groupHead_)
        return false;
    for (Int32 g = 0; g < groups; ++g)
        groupHead_[g] = -1;
    return true;
}

// The neighbouring record along the same spline in the given direction, wrapping round on
// a closed spline; -1 at the end of an open spline or when the spline holds no other record.
Int32 CellTracer::NextJointOnSpline(Int32 record, Int32 direction) const
{
    const Int32 count = joints_.GetCount();
    if (record >= count)
        return -1;
    const Int32 spline = joints_[record].spline;
    const Int32 next = record + direction;
    if (next >= 0 && next < count && joints_[next].spline == spline)
        return next;
    if (!splines_[spline].closed)
        return -1;
    const Int32 wrapped = direction > 0 ? firstRecord_[spline] : lastRecord_[spline];
    return wrapped == record ? -1 : wrapped;
}

// 4 when the reached record closes a loop over four corners, 3 over three (3 wins), else 0.
Int32 CellTracer::ClosingSides(const CagePath& path, Int32 reached) const
{
    const Int32 id = joints_[reached].id;
    if (path.record[2] >= 0 && joints_[path.record[2]].id == id)
        return 3;
    if (path.record[3] >= 0 && joints_[path.record[3]].id == id)
        return 4;
    return 0;
}

void CellTracer::TracePatch(CagePath path)
{
    if (path.record[0] >= joints_.GetCount())
        return;
    const Int32 reached = NextJointOnSpline(path.record[0], path.direction[0]);
    if (reached < 0)
        return;
    const Int32 sides = ClosingSides(path, reached);
    if (sides == 0)
    {
        if (path.record[3] < 0)
            WalkOn(path, reached);
    }
    else if (!IsKnownCell(path, sides))
        RecordCell(path, sides);
}

// Takes the reached joint as the next corner and walks on along every other spline through
// it, both ways, in list order of its records.
void CellTracer::WalkOn(CagePath path, Int32 reached)
{
    for (Int32 k = kMaxCorners - 1; k > 0; --k)
    {
        path.record[k] = path.record[k - 1];
        path.direction[k] = path.direction[k - 1];
    }
    const Int32* records = index_.GetRecords();
    for (Int32 place = index_.GroupBegin(reached); place < index_.GroupEnd(reached); ++place)
    {
        const Int32 other = records[place];
        if (other == reached || joints_[other].spline == joints_[reached].spline)
            continue;
        path.record[0] = other;
        for (const Int32 direction : {-1, +1})
        {
            path.direction[0] = direction;
            TracePatch(path);
        }
    }
}

Bool CellTracer::IsKnownCell(const CagePath& path, Int32 sides) const
{
    for (Int32 m = 0; m < sides; ++m)
    {
        const Int32 group = index_.GroupNumber(path.record[m]);
        for (Int32 entry = groupHead_[group]; entry >= 0; entry = entryNext_[entry])
            if (SameCorners(patches_[entry / kMaxCorners], joints_, path, sides))
                return true;
    }
    return false;
}

// Records the loop closed over path's sides newest corners, oldest first, unless a side is
// too short; when memory runs out the cell is missing.
void CellTracer::RecordCell(const CagePath& path, Int32 sides)
{
    CagePatch cell;
    cell.sides = sides;
    for (Int32 k = 0; k < sides; ++k)
    {
        const Int32 m = sides - 1 - k;
        const CageJoint& corner = joints_[path.record[m]];
        cell.cornerJoint[k] = corner.id;
        cell.sideSpline[k] = corner.spline;
        cell.sideStart[k] = corner.t;
        cell.sideDir[k] = path.direction[m];
        cell.corner[k] = corner.position;
    }
    SetCentre(cell);
    SetSideEnds(cell, index_, joints_);
    if (HasShortSide(cell))
        return;
    SetSideLengths(cell, splines_);

    if (!ReserveCornerEntries())
        return;
    CagePatch* patch = NewObjClear<CagePatch>(cell);
    if (!patch)
        return;
    if (!patches_.Append(patch))
    {
        DeleteObj(patch);
        return;
    }
    IndexCorners(patches_.GetCount() - 1, path, sides);
}

// Room for the corner entries of one more patch; false when memory is short.
Bool CellTracer::ReserveCornerEntries()
{
    const Int64 needed = (static_cast<Int64>(patches_.GetCount()) + 1) * kMaxCorners;
    if (needed <= entryCapacity_)
        return true;
    const Int64 capacity = std::max(needed, 2 * static_cast<Int64>(entryCapacity_));
    if (capacity > 0x7fffffff)
        return false;
    HostBlock<Int32> next = AllocHostBlock<Int32>(capacity);
    if (!next)
        return false;
    for (Int32 e = 0; e < entryCapacity_; ++e)
        next[e] = entryNext_[e];
    entryNext_ = std::move(next);
    entryCapacity_ = static_cast<Int32>(capacity);
    return true;
}

// Links the corners of patch, closed over path's newest corners, into their joints' groups.
void CellTracer::IndexCorners(Int32 patch, const CagePath& path, Int32 sides)
{
    for (Int32 m = 0; m < sides; ++m)
    {
        const Int32 entry = patch * kMaxCorners + m;
        const Int32 group = index_.GroupNumber(path.record[m]);
        entryNext_[entry] = groupHead_[group];
        groupHead_[group] = entry;
    }
}

} // namespace

void FindPatches(CageJointArray& joints, const CageSplineArray& splines, CagePatchArray& patches)
{
    patches.Clear();
    SortJointsBySpline(joints);
    CellTracer tracer(joints, splines, patches);
    if (tracer.Prepare())
        for (Int32 j = 0; j < joints.GetCount(); ++j)
            tracer.TraceFrom(j);
    SortJointsById(joints);
}

void UpdatePatches(const CageJointArray& joints, const CageSplineArray& splines,
                   CagePatchArray& patches)
{
    JointIdIndex index;
    index.Build(joints);
    for (Int32 p = 0; p < patches.GetCount(); ++p)
    {
        CagePatch& patch = patches[p];
        for (Int32 k = 0; k < patch.sides; ++k)
        {
            const Int32 record = index.Find(patch.sideSpline[k], patch.cornerJoint[k]);
            if (record >= 0)
            {
                patch.sideStart[k] = joints[record].t;
                patch.corner[k] = joints[record].position;
            }
        }
        SetCentre(patch);
        SetSideEnds(patch, index, joints);
        SetSideLengths(patch, splines);
    }
}
