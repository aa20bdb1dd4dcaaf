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

// What the walks read of a joint record, side by side for all records: its joint id, its
// spline index, and its joint's records (places groupBegin to groupEnd - 1 of the id index)
// and group number.
struct WalkRecord
{
    Int32 id;
    Int32 spline;
    Int32 groupBegin;
    Int32 groupEnd;
    Int32 group;
};

// What the match of a closed loop against a recorded patch reads, side by side for all.
struct CornerKey
{
    Int32 sides;
    Int32 cornerJoint[kMaxCorners];
};

// Whether the patch has the loop's sides and exactly as many (corner, loop corner) pairs of
// equal joints.
Bool SameCorners(const CornerKey& patch, const WalkRecord* records, const CagePath& path,
                 Int32 sides)
{
    if (patch.sides != sides)
        return false;
    Int32 pairs = 0;
    for (Int32 k = 0; k < sides; ++k)
        for (Int32 m = 0; m < sides; ++m)
            if (patch.cornerJoint[k] == records[path.record[m]].id)
                ++pairs;
    return pairs == sides;
}

Bool HasRepeatedCorner(const WalkRecord* records, const CagePath& path, Int32 sides)
{
    for (Int32 m = 1; m < sides; ++m)
        for (Int32 l = 0; l < m; ++l)
            if (records[path.record[m]].id == records[path.record[l]].id)
                return true;
    return false;
}

// The walks of one search over a joint list sorted by (spline index, parameter). The patches
// found are indexed by their corners' joints, so that a closed loop is matched only against
// the patches that share its newest corner's joint, and those with a repeated corner joint.
class CellTracer
{
  public:
    CellTracer(const CageJointArray& joints, const CageSplineArray& splines,
               CagePatchArray& patches)
        : joints_(joints), splines_(splines), patches_(patches)
    {
    }

    // False when memory is short for the indexes.
    Bool Prepare() { return index_.Build(joints_) && ReadRecords() && InitPatchIndex(); }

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
    Bool ReadRecords();
    Bool InitPatchIndex();
    Int32 NextJointOnSpline(Int32 record, Int32 direction) const;
    void TracePatch(const CagePath& path);
    Int32 ClosingSides(const CagePath& path, Int32 reached) const;
    void WalkOn(const CagePath& path, Int32 reached);
    Bool IsKnownCell(const CagePath& path, Int32 sides) const;
    void RecordCell(const CagePath& path, Int32 sides);
    Bool ReserveCornerEntries();
    void IndexCorners(Int32 patch, const CagePath& path, Int32 sides);

    const CageJointArray& joints_;
    const CageSplineArray& splines_;
    CagePatchArray& patches_;
    JointIdIndex index_;
    HostBlock<WalkRecord> records_;
    // Per spline: its first and its last record in list order, -1 when it holds none.
    HostBlock<Int32> firstRecord_;
    HostBlock<Int32> lastRecord_;
    // Per joint group: the newest corner entry of a patch at that joint, -1 when none; per
    // corner entry (patch * 4 + corner): the next older entry of the same group.
    HostBlock<Int32> groupHead_;
    HostBlock<Int32> entryNext_;
    HostBlock<CornerKey> keys_; // per patch
    Int32 repeatedHead_ = -1;   // the patches with a repeated corner joint, by entry patch * 4
    Int32 entryCapacity_ = 0;
};

Bool CellTracer::ReadRecords()
{
    const Int32 records = joints_.GetCount();
    const Int32 count = splines_.GetCount();
    records_ = AllocHostBlock<WalkRecord>(records);
    firstRecord_ = AllocHostBlock<Int32>(count);
    lastRecord_ = AllocHostBlock<Int32>(count);
    if ((records > 0 && !records_) || (count > 0 && !(firstRecord_ && lastRecord_)))
        return false;
    for (Int32 s = 0; s < count; ++s)
        firstRecord_[s] = lastRecord_[s] = -1;
    for (Int32 i = 0; i < records; ++i)
    {
        const Int32 spline = joints_[i].spline;
        assert(spline >= 0 && spline < count);
        records_[i] = {joints_[i].id, spline, index_.GroupBegin(i), index_.GroupEnd(i),
                       index_.GroupNumber(i)};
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
    const Int32 spline = records_[record].spline;
    const Int32 next = record + direction;
    if (next >= 0 && next < count && records_[next].spline == spline)
        return next;
    if (!splines_[spline].closed)
        return -1;
    const Int32 wrapped = direction > 0 ? firstRecord_[spline] : lastRecord_[spline];
    return wrapped == record ? -1 : wrapped;
}

// 4 when the reached record closes a loop over four corners, 3 over three (3 wins), else 0.
Int32 CellTracer::ClosingSides(const CagePath& path, Int32 reached) const
{
    const Int32 id = records_[reached].id;
    if (path.record[2] >= 0 && records_[path.record[2]].id == id)
        return 3;
    if (path.record[3] >= 0 && records_[path.record[3]].id == id)
        return 4;
    return 0;
}

void CellTracer::TracePatch(const CagePath& path)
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
void CellTracer::WalkOn(const CagePath& path, Int32 reached)
{
    CagePath next;
    for (Int32 k = kMaxCorners - 1; k > 0; --k)
    {
        next.record[k] = path.record[k - 1];
        next.direction[k] = path.direction[k - 1];
    }
    const Int32* others = index_.GetRecords();
    const WalkRecord& at = records_[reached];
    for (Int32 place = at.groupBegin; place < at.groupEnd; ++place)
    {
        const Int32 other = others[place];
        if (other == reached || records_[other].spline == at.spline)
            continue;
        next.record[0] = other;
        for (const Int32 direction : {-1, +1})
        {
            next.direction[0] = direction;
            TracePatch(next);
        }
    }
}

// A patch whose corner joints differ from each other can match only when it holds the joint
// the walk stands on, so only those and the patches with a repeated corner joint are tried.
Bool CellTracer::IsKnownCell(const CagePath& path, Int32 sides) const
{
    const Int32 group = records_[path.record[0]].group;
    for (Int32 entry = groupHead_[group]; entry >= 0; entry = entryNext_[entry])
        if (SameCorners(keys_[entry / kMaxCorners], records_.get(), path, sides))
            return true;
    for (Int32 entry = repeatedHead_; entry >= 0; entry = entryNext_[entry])
        if (SameCorners(keys_[entry / kMaxCorners], records_.get(), path, sides))
            return true;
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
    HostBlock<CornerKey> keys = AllocHostBlock<CornerKey>(capacity / kMaxCorners);
    if (!next || !keys)
        return false;
    for (Int32 e = 0; e < entryCapacity_; ++e)
        next[e] = entryNext_[e];
    for (Int32 p = 0; p < entryCapacity_ / kMaxCorners; ++p)
        keys[p] = keys_[p];
    entryNext_ = std::move(next);
    keys_ = std::move(keys);
    entryCapacity_ = static_cast<Int32>(capacity);
    return true;
}

// Links the corners of patch, closed over path's newest corners, into their joints' groups,
// or the patch into the list of those with a repeated corner joint.
void CellTracer::IndexCorners(Int32 patch, const CagePath& path, Int32 sides)
{
    CornerKey& key = keys_[patch];
    key.sides = sides;
    for (Int32 k = 0; k < sides; ++k)
        key.cornerJoint[k] = records_[path.record[sides - 1 - k]].id;
    const Int32 first = patch * kMaxCorners;
    if (HasRepeatedCorner(records_.get(), path, sides))
    {
        entryNext_[first] = repeatedHead_;
        repeatedHead_ = first;
        return;
    }
    for (Int32 m = 0; m < sides; ++m)
    {
        const Int32 group = records_[path.record[m]].group;
        entryNext_[first + m] = groupHead_[group];
        groupHead_[group] = first + m;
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
