#include "multipatch/cut_along_outline.h"

#include "main/geometry_helpers.h"
#include "multipatch/cut_polygon_index.h"
#include "multipatch/cut_primitives.h"
#include "multipatch/cut_split_record.h"
#include "multipatch/flood_fill.h"
#include "multipatch/mesh_cleanup.h"
#include "multipatch/polygon_split.h"
#include "multipatch/side_adjacency.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace
{

constexpr Float kPointTolerance = 0.01; // same point: new points against hits, the weld
constexpr Float kReentryStep = 0.02;    // past the exit before searching for a re-entry
// How far cut points keep from the mesh's points, and sample hits from their polygon's sides:
// beyond the weld distance, so that the clean-up never merges a cut point into a mesh point
// (which would take it out of the chain the fill follows), and off the sides, so that the way
// out of a sample's polygon is always a crossing ahead of the sample.
constexpr Float kClearance = 2.0 * kPointTolerance;
constexpr Float kOnSide = 1e-6; // a hit this close to a side of its polygon lies on it
constexpr Int64 kMaxCount = std::numeric_limits<Int32>::max();

enum : Int32
{
    CUT_NOTHING = 0,
    CUT_DONE = 1,
    CUT_FAILED = -1,
};

// The mesh as the cut reads it; fetched again after every resize.
struct MeshArrays
{
    Vector* points = nullptr;
    CPolygon* polygons = nullptr;
    Int32 pointCount = 0;
    Int32 polygonCount = 0;
    UVWHandle uvw = nullptr; // the UVW tag's records; null: the cut carries no UVWs
};

// The mesh's UVW tag when UVWs are asked for and it holds a record per polygon.
VariableTag* FindUvwTag(PolygonObject* mesh, Bool uvw)
{
    if (!uvw)
        return nullptr;
    auto* tag = static_cast<VariableTag*>(mesh->GetTag(Tuvw));
    if (!tag || tag->GetDataCount() < mesh->GetPolygonCount())
        return nullptr;
    return tag;
}

MeshArrays FetchArrays(PolygonObject* mesh, VariableTag* uvwTag)
{
    MeshArrays arrays;
    arrays.points = mesh->GetPointW();
    arrays.polygons = mesh->GetPolygonW();
    arrays.pointCount = mesh->GetPointCount();
    arrays.polygonCount = mesh->GetPolygonCount();
    arrays.uvw = uvwTag ? uvwTag->GetDataAddressW() : nullptr;
    return arrays;
}

Bool IsTriangle(const CPolygon& polygon)
{
    return polygon.c == polygon.d;
}

Int32 FailAsOutOfMemory()
{
    RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
    return CUT_FAILED;
}

// The distance of p from the nearest side line of polygon (nearSide) and from its nearest
// corner (nearCorner), in the x and y of the frame coordinates inverse maps into.
void DistanceFromBorder(const MeshArrays& mesh, const CPolygon& polygon, const Matrix& inverse,
                        const Vector& p, Float& nearSide, Float& nearCorner)
{
    const Vector at = inverse * p;
    nearSide = nearCorner = std::numeric_limits<Float>::infinity();
    for (Int32 side = 0; side < 4; ++side)
    {
        if (side == 2 && IsTriangle(polygon))
            continue;
        const Vector from = inverse * mesh.points[PolygonCorner(polygon, side)];
        const Vector along = inverse * mesh.points[PolygonCorner(polygon, side + 1)] - from;
        nearCorner = std::min(nearCorner, std::hypot(at.x - from.x, at.y - from.y));
        const Float length = std::hypot(along.x, along.y);
        if (length > 0.0)
            nearSide = std::min(
                nearSide, std::abs(along.x * (at.y - from.y) - along.y * (at.x - from.x)) / length);
    }
}

// A hit on a side of its polygon (seen along the projection), or within kClearance of a
// corner, moves towards the polygon's middle until it keeps kClearance from every side, or to
// the middle of a polygon too small for that, and is cast onto the polygon again there: as
// if it lay a hair inside the polygon the cast chose. Towards the middle the distance from
// the sides of a convex polygon grows at least linearly, so one step reaches it. Other hits
// stay where they are.
void KeepHitOffTheSides(const MeshArrays& mesh, const Matrix& inverse, const Vector& direction,
                        CutSample& sample)
{
    const CPolygon& polygon = mesh.polygons[sample.polygon];
    Float near = 0.0;
    Float nearCorner = 0.0;
    DistanceFromBorder(mesh, polygon, inverse, sample.hit, near, nearCorner);
    if (!(near < kOnSide || nearCorner < kClearance))
        return;
    const Vector* pt = mesh.points;
    const Vector middle =
        IsTriangle(polygon) ? (pt[polygon.a] + pt[polygon.b] + pt[polygon.c]) / 3.0
                            : (pt[polygon.a] + pt[polygon.b] + pt[polygon.c] + pt[polygon.d]) / 4.0;
    Float deep = 0.0;
    Float unused = 0.0;
    DistanceFromBorder(mesh, polygon, inverse, middle, deep, unused);
    if (!(deep > near))
        return;
    const Float share = std::min(1.0, (kClearance - near) / (deep - near));
    Vector hit;
    Int32 hitPolygon = -1;
    Vector uvw = sample.uvw;
    if (RayCastPolygons(pt, mesh.polygons, sample.polygon, 1,
                        sample.hit + (middle - sample.hit) * share, direction, mesh.uvw, hit,
                        hitPolygon, uvw))
    {
        sample.hit = hit;
        sample.uvw = uvw;
    }
}

// Casts every sample onto the mesh along direction (the index's); answers whether one hit it.
Bool CastSamples(const MeshArrays& mesh, const CutPolygonIndex& index, const Matrix& inverse,
                 CutSample* samples, Int32 m, const Vector& direction, Bool& allHit)
{
    Bool anyHit = false;
    allHit = true;
    for (Int32 i = 0; i < m; ++i)
    {
        CutSample& sample = samples[i];
        Vector hit;
        Int32 polygon = -1;
        if (index.RayCastPolygons(sample.position, mesh.uvw, hit, polygon, sample.uvw))
        {
            sample.hit = hit;
            sample.polygon = polygon;
            KeepHitOffTheSides(mesh, inverse, direction, sample);
            sample.side =
                CarrySideOntoSurface(mesh.points, mesh.polygons[polygon], sample, direction);
            anyHit = true;
        }
        else
        {
            sample.hit = Vector();
            sample.polygon = -1;
            allHit = false;
        }
    }
    return anyHit;
}

// Places sample k, which missed the mesh, from casts along the way from its reference
// sample: the first cast that hits gives the plane the sample is projected onto. The
// sample keeps no polygon.
void RetrySample(const MeshArrays& mesh, const CutPolygonIndex& index, CutSample* samples, Int32 k,
                 Int32 reference, const Vector& direction)
{
    CutSample& sample = samples[k];
    const CutSample& from = samples[reference];
    const Vector d = sample.position - from.position;
    for (Int32 step = 9; step >= 0; --step)
    {
        const Vector q = from.position + d * (step / 10.0);
        Vector hit;
        Int32 polygon = -1;
        Vector unusedUvw;
        if (!index.RayCastPolygons(q, nullptr, hit, polygon, unusedUvw))
            continue;
        Vector projected;
        if (ProjectOntoPolygonPlane(mesh.points, mesh.polygons[polygon], sample.position, direction,
                                    projected))
        {
            sample.hit = projected;
            sample.side =
                CarrySideOntoSurface(mesh.points, mesh.polygons[polygon], sample, direction);
        }
        else
        {
            sample.hit = sample.position + (hit - q);
            sample.side = sample.side - sample.position;
        }
        return;
    }
    sample.hit = sample.position + (from.hit - from.position);
    sample.side = sample.side - sample.position;
}

// Gives every sample off the mesh a position on the mesh's level, after turning the loop
// so that sample 0 lies on the mesh (some sample does).
void RetryMissedSamples(const MeshArrays& mesh, const CutPolygonIndex& index, CutSample* samples,
                        Int32 m, const Vector& direction)
{
    Int32 first = 0;
    while (first < m && samples[first].polygon < 0)
        ++first;
    std::rotate(samples, samples + first % m, samples + m);
    for (Int32 k = 1; k < m; ++k)
        if (samples[k].polygon < 0)
            RetrySample(mesh, index, samples, k, k == m - 1 ? 0 : k - 1, direction);
}

// Turns the loop back, one sample at a time, while sample 0 and the last sample lie on the
// same polygon (at most m times; counted first, turned at once), and closes the loop with a
// copy of sample 0 in record m.
void StartWhereTheOutlineEnters(CutSample* samples, Int32 m)
{
    Int32 turns = 0;
    while (turns < m && samples[(m - turns) % m].polygon == samples[m - turns - 1].polygon)
        ++turns;
    std::rotate(samples, samples + (m - turns) % m, samples + m);
    samples[m] = samples[0];
}

// The split records the walk fills in path order, growing by 100 at a time.
class SplitRecords
{
  public:
    ~SplitRecords() { DeleteMem(records_); }

    Bool Allocate(Int32 capacity)
    {
        records_ = NewMemClear<CutSplitRecord>(capacity);
        if (!records_)
            return false;
        capacity_ = capacity;
        for (Int32 i = 0; i < capacity; ++i)
            records_[i].polygon = -1;
        return true;
    }

    // False when the array could not grow (the out-of-memory error is raised). point and uvw
    // are copies: a caller may pass a record's own, which growing frees.
    Bool Add(Vector point, Vector uvw, Int32 polygon, Int32 kind)
    {
        if (count_ == capacity_)
        {
            records_ = GrowSplitRecords(records_, capacity_);
            if (!records_)
                return false;
            capacity_ += 100;
        }
        records_[count_++] = {point, uvw, polygon, kind};
        return true;
    }

    void Release() { DeleteMem(records_); }

    Int32 Count() const { return count_; }
    const CutSplitRecord* Data() const { return records_; }
    CutSplitRecord& Last() { return records_[count_ - 1]; }
    CutSplitRecord& First() { return records_[0]; }

  private:
    CutSplitRecord* records_ = nullptr;
    Int32 count_ = 0;
    Int32 capacity_ = 0;
};

// The polygons across the sides the walk crosses, as a Neighbor over the whole mesh answers:
// from the index where it sees them, else from such a Neighbor, built on first need.
class SideNeighbors
{
  public:
    SideNeighbors(const MeshArrays& mesh, const CutPolygonIndex& index) : mesh_(mesh), index_(index)
    {
    }

    // False when the Neighbor cannot be built (the out-of-memory error is raised). With
    // facing, the side of across that faces back where the index tells it, else -1.
    Bool Across(Int32 polygon, Int32 side, Int32& across, Int32* facing = nullptr)
    {
        across = index_.AcrossSide(polygon, side, facing);
        if (across != CutPolygonIndex::kNotIndexed)
            return true;
        if (!built_)
        {
            if (!neighbor_.Init(mesh_.pointCount, mesh_.polygons, mesh_.polygonCount))
            {
                RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
                return false;
            }
            built_ = true;
        }
        across = neighbor_.GetPolyInfo(polygon)->face[side];
        return true;
    }

  private:
    const MeshArrays& mesh_;
    const CutPolygonIndex& index_;
    Neighbor neighbor_;
    Bool built_ = false;
};

enum class WalkEnd
{
    Going,    // not yet at the end
    Closed,   // the chain came back onto the first record's crossing
    Open,     // the chain ends where the path last crossed (the mesh border)
    Nothing,  // the outline cannot be followed over the mesh
    NoMemory, // the records or the border index could not be had
};

// A segment of the path mapped into frame coordinates, once for every side tried on it.
struct MappedSegment
{
    Vector start;
    Vector e;     // from start to the segment's end
    Float length; // of e in x and y
};

// The walk of the projected outline over the mesh, polygon by polygon, that writes the
// split records: a run per visit of a polygon (entry side, the hits inside, exit side).
class OutlineWalk
{
  public:
    OutlineWalk(const MeshArrays& mesh, CutPolygonIndex& index, SideNeighbors& neighbors,
                const CutSample* samples, Int32 m, const Matrix& inverse, SplitRecords& records)
        : mesh_(mesh), index_(index), neighbors_(neighbors), samples_(samples), m_(m),
          inverse_(inverse), records_(records),
          stepLimit_(4 * static_cast<Int64>(mesh.polygonCount))
    {
    }

    WalkEnd Run()
    {
        cur_ = samples_[0].polygon;
        while (true)
        {
            const WalkEnd entered = cur_ >= 0 ? EnterKnownPolygon() : ReenterMesh();
            if (entered != WalkEnd::Going)
                return entered;
            Int32 next = -1;
            const WalkEnd crossed = CrossPolygon(next);
            if (crossed != WalkEnd::Going)
                return crossed;
            const WalkEnd passed = PassPolygonsWithoutSample(next);
            if (passed != WalkEnd::Going)
                return passed;
            cur_ = next;
            if (k_ >= m_)
                return cur_ >= 0 && cur_ == records_.First().polygon ? WalkEnd::Closed
                                                                     : WalkEnd::Open;
        }
    }

  private:
    const Vector& Hit(Int32 k) const { return samples_[k].hit; }

    // Counts a polygon step on the segment towards sample k; false beyond the bound, where
    // a folded mesh would let the walk go round for ever.
    Bool Step()
    {
        if (stepSegment_ != k_)
        {
            stepSegment_ = k_;
            steps_ = 0;
        }
        return ++steps_ <= stepLimit_;
    }

    WalkEnd Add(const Vector& point, const Vector& uvw, Int32 polygon, Int32 kind)
    {
        return records_.Add(point, uvw, polygon, kind) ? WalkEnd::Going : WalkEnd::NoMemory;
    }

    // The first side of polygon (in order 0 to 3, without skip and a triangle's side 2) that
    // the segment crosses; -1 for none.
    Int32 CrossedSide(Int32 polygon, Int32 skip, const MappedSegment& segment, Vector& point,
                      Vector& uvw) const
    {
        const Bool triangle = IsTriangle(mesh_.polygons[polygon]);
        for (Int32 side = 0; side < 4; ++side)
        {
            if (side == skip || (triangle && side == 2))
                continue;
            if (CrossesSide(polygon, side, segment, point, uvw))
                return side;
        }
        return -1;
    }

    MappedSegment Map(const Vector& from, const Vector& to) const
    {
        const Vector start = inverse_ * from;
        const Vector e = inverse_ * to - start;
        return {start, e, std::hypot(e.x, e.y)};
    }

    // IntersectSegmentPolygonSides on one side of one polygon, with the crossing kept
    // kClearance from the side's corners (in the middle of a side shorter than twice that).
    // A corner on the segment's line is taken as lying a hair to the right of the segment, as
    // if the path ran a hair to the left of it: so a path through a corner passes it on one
    // side, and one along a side runs beside it.
    Bool CrossesSide(Int32 polygon, Int32 side, const MappedSegment& segment, Vector& point,
                     Vector& uvw) const
    {
        const CPolygon& p = mesh_.polygons[polygon];
        // The line routine may change its copy of e.
        Vector e = segment.e;
        Float t = 0.0;
        if (IsEmptySlot(p))
            return false;
        const Int32 onPath = CornerOnPath(p, side, segment, t);
        if (onPath == 0 &&
            !CrossesPolygonSide(mesh_.points, p, side, segment.start, e, inverse_, t))
            return false;
        if (onPath < 0)
            return false;
        t = KeepOffTheCorners(p, side, t);
        Vector found;
        PointOnPolygonSide(mesh_.points, mesh_.polygons, polygon, side, t, mesh_.uvw, point, found);
        if (mesh_.uvw)
            uvw = Vector(found.x, found.y, t);
        return true;
    }

    // Whether a corner of side of p lies on the line of the segment from start along e (both
    // mapped): 0 when neither does or the segment has no length; 1 when the side, its corners on
    // the line taken as right of it, crosses the segment beyond start and up to its end, t then
    // naming that corner (0 or 1); -1 when it does not cross.
    Int32 CornerOnPath(const CPolygon& p, Int32 side, const MappedSegment& segment, Float& t) const
    {
        const Vector& start = segment.start;
        const Vector& e = segment.e;
        const Float length = segment.length;
        if (!(length > 0.0))
            return 0;
        const Vector ends[2] = {inverse_ * mesh_.points[PolygonCorner(p, side)],
                                inverse_ * mesh_.points[PolygonCorner(p, side + 1)]};
        Bool left[2];
        Int32 on = -1;
        for (Int32 k = 0; k < 2; ++k)
        {
            const Float across = e.x * (ends[k].y - start.y) - e.y * (ends[k].x - start.x);
            if (std::abs(across) <= kOnSide * length)
                on = k;
            left[k] = across > kOnSide * length;
        }
        if (on < 0)
            return 0;
        if (left[0] == left[1])
            return -1;
        const Float along =
            (e.x * (ends[on].x - start.x) + e.y * (ends[on].y - start.y)) / (length * length);
        if (!(along > 0.0 && along <= 1.0))
            return -1;
        t = on;
        return 1;
    }

    // The parameter t along side of p moved to kClearance from the side's corners.
    Float KeepOffTheCorners(const CPolygon& p, Int32 side, Float t) const
    {
        const Vector& from = mesh_.points[PolygonCorner(p, side)];
        const Float margin =
            kClearance / (mesh_.points[PolygonCorner(p, side + 1)] - from).GetLength();
        if (!(margin < 0.5))
            return 0.5;
        return std::clamp(t, margin, 1.0 - margin);
    }

    // Step A: the path is in polygon cur_ and reaches sample k_ in it; the entry record is
    // where the segment from the sample before crosses into it.
    WalkEnd EnterKnownPolygon()
    {
        const Vector& from = Hit(k_ == 0 ? m_ - 1 : k_ - 1);
        Vector point;
        Vector uvw;
        const Int32 side = CrossedSide(cur_, -1, Map(from, Hit(k_)), point, uvw);
        if (side < 0)
            return WalkEnd::Nothing;
        Int32 across = -1;
        if (!neighbors_.Across(cur_, side, across))
            return WalkEnd::NoMemory;
        if (records_.Count() > 0 && records_.Last().polygon >= 0 &&
            records_.Last().polygon == across)
            point = records_.Last().point;
        entrySide_ = -1;
        return Add(point, uvw, cur_, side);
    }

    // Step B: the path is off the mesh; the first open border side that the way towards a
    // sample on the mesh crosses is where it comes back.
    WalkEnd ReenterMesh()
    {
        if (k_ < 1)
            k_ = 1;
        // The open border sides are indexed the first time the path is off the mesh.
        if (!bordersIndexed_)
        {
            if (!index_.IndexBorderSides(inverse_))
                return WalkEnd::NoMemory;
            bordersIndexed_ = true;
        }
        Vector from = Hit(k_ - 1);
        if (records_.Count() > 0)
            from = records_.Last().point + (Hit(k_) - Hit(k_ - 1)).GetNormalized() * kReentryStep;
        for (; k_ <= m_; ++k_)
        {
            Vector point;
            Vector uvw;
            Int32 edge = -1;
            if (samples_[k_].polygon >= 0 &&
                index_.FindCrossedBorderSide(from, Hit(k_), mesh_.uvw, point, edge, uvw))
            {
                if (!Step())
                    return WalkEnd::Nothing;
                cur_ = edge / 4;
                entrySide_ = edge % 4;
                KeepBorderCrossingOffTheCorners(point, uvw);
                // Back on sample 0's polygon at the end: the path is complete, and this
                // entry would be a run without samples or exit, which the split cannot
                // place.
                if (k_ >= m_ && cur_ == samples_[0].polygon)
                    return WalkEnd::Open;
                return Add(point, uvw, cur_, entrySide_);
            }
            from = Hit(k_);
        }
        return WalkEnd::Nothing;
    }

    // The re-entry point on side entrySide_ of cur_ (and its UVW) moved as CrossesSide moves
    // its crossings.
    void KeepBorderCrossingOffTheCorners(Vector& point, Vector& uvw) const
    {
        const CPolygon& p = mesh_.polygons[cur_];
        const Vector& from = mesh_.points[PolygonCorner(p, entrySide_)];
        const Vector along = mesh_.points[PolygonCorner(p, entrySide_ + 1)] - from;
        const Float t = Dot(point - from, along) / along.GetSquaredLength();
        const Float kept = KeepOffTheCorners(p, entrySide_, t);
        if (kept != t)
            PointOnPolygonSide(mesh_.points, mesh_.polygons, cur_, entrySide_, kept, mesh_.uvw,
                               point, uvw);
    }

    // Step C: the hits inside cur_, then the exit towards the next sample.
    WalkEnd CrossPolygon(Int32& next)
    {
        for (; k_ <= m_ && samples_[k_].polygon == cur_; ++k_)
            if (Add(Hit(k_), samples_[k_].uvw, cur_, CUT_KIND_HIT) == WalkEnd::NoMemory)
                return WalkEnd::NoMemory;
        // Only a polygon the whole closed outline lies in takes sample m as well, and a
        // concave one may have given it an entry: there is no way out of it.
        if (k_ > m_)
            return WalkEnd::Nothing;
        Vector point;
        Vector uvw;
        const Int32 side = CrossedSide(cur_, entrySide_, Map(Hit(k_ - 1), Hit(k_)), point, uvw);
        if (side < 0)
            return WalkEnd::Nothing;
        if (!neighbors_.Across(cur_, side, next, &facing_))
            return WalkEnd::NoMemory;
        return Add(point, uvw, cur_, side);
    }

    // Whether side of polygon runs between two different corners of other.
    Bool JoinsCorners(Int32 polygon, Int32 side, Int32 other) const
    {
        const CPolygon& p = mesh_.polygons[polygon];
        const CPolygon& q = mesh_.polygons[other];
        const Int32 from = PolygonCorner(p, side);
        const Int32 to = PolygonCorner(p, side + 1);
        auto corner = [&](Int32 v) { return v == q.a || v == q.b || v == q.c || v == q.d; };
        return from != to && corner(from) && corner(to);
    }

    // Step D: the polygons the segment crosses before it reaches sample k_'s polygon or
    // leaves the mesh, each an entry and an exit record.
    WalkEnd PassPolygonsWithoutSample(Int32& next)
    {
        const MappedSegment segment = Map(Hit(k_ - 1), Hit(k_));
        while (next >= 0 && next != samples_[k_].polygon)
        {
            if (!Step())
                return WalkEnd::Nothing;
            const Int32 previous = records_.Last().polygon;
            Int32 entry = 0;
            for (; entry < 4 && entry != facing_; ++entry)
            {
                // Where the side facing back is known, a side before it can face previous
                // only along two of previous's corners.
                if (facing_ >= 0 && !JoinsCorners(next, entry, previous))
                    continue;
                Int32 across = -1;
                if (!neighbors_.Across(next, entry, across))
                    return WalkEnd::NoMemory;
                if (across == previous)
                    break;
            }
            if (entry == 4)
                return WalkEnd::Nothing;
            Vector point;
            Vector uvw;
            if (!CrossesSide(next, entry, segment, point, uvw))
                return WalkEnd::Nothing;
            if (Add(records_.Last().point, uvw, next, entry) == WalkEnd::NoMemory)
                return WalkEnd::NoMemory;
            const Int32 exit = CrossedSide(next, entry, segment, point, uvw);
            if (exit < 0)
                return WalkEnd::Nothing;
            if (Add(point, uvw, next, exit) == WalkEnd::NoMemory)
                return WalkEnd::NoMemory;
            const Int32 passed = next;
            if (!neighbors_.Across(passed, exit, next, &facing_))
                return WalkEnd::NoMemory;
        }
        return WalkEnd::Going;
    }

    const MeshArrays& mesh_;
    CutPolygonIndex& index_;
    SideNeighbors& neighbors_;
    const CutSample* samples_;
    Int32 m_;
    const Matrix& inverse_;
    SplitRecords& records_;
    Int64 stepLimit_;

    Int32 cur_ = -1;
    Int32 k_ = 0;
    Int32 entrySide_ = -1;
    Int32 facing_ = -1; // the side of the next polygon facing the last record's, when known
    Bool bordersIndexed_ = false;
    Int32 stepSegment_ = -1;
    Int64 steps_ = 0;
};

// Room for the split: a point and four polygons per record and 100 of each.
Int32 EnlargeForSplit(PolygonObject* mesh, Int32 records)
{
    const Int64 points = static_cast<Int64>(mesh->GetPointCount()) + records + 100;
    const Int64 polygons = static_cast<Int64>(mesh->GetPolygonCount()) + 4 * Int64{records} + 100;
    if (points > kMaxCount || polygons > kMaxCount ||
        !mesh->ResizeObject(static_cast<Int32>(points), static_cast<Int32>(polygons)))
        return FailAsOutOfMemory();
    return CUT_DONE;
}

// Clears c and d of every slot with a = b = 0 and optimizes the mesh, which drops them and
// merges the points the split made coincide; false when the optimize fails. Of the first
// oldCount slots the split writes only those of the records' polygons: the others are looked
// at only when some of them had a = b = 0 with sides before (sidedEmptySlot).
Bool CleanUpAfterSplit(BaseDocument* document, PolygonObject* mesh, Int32 oldCount,
                       const SplitRecords& records, Bool sidedEmptySlot)
{
    CPolygon* polygons = mesh->GetPolygonW();
    const Int32 count = mesh->GetPolygonCount();
    auto clear = [&](Int32 i)
    {
        if (polygons[i].a == 0 && polygons[i].b == 0)
            polygons[i].c = polygons[i].d = 0;
    };
    const Int32 scanFrom = sidedEmptySlot ? 0 : std::min(oldCount, count);
    for (Int32 r = 0; scanFrom > 0 && r < records.Count(); ++r)
    {
        const Int32 polygon = records.Data()[r].polygon;
        if (polygon >= 0 && polygon < scanFrom)
            clear(polygon);
    }
    for (Int32 i = scanFrom; i < count; ++i)
        clear(i);
    return OptimizeMesh(document, mesh, kPointTolerance, true, true);
}

// One vote of which side of the chain is inside: a polygon on the chain side that leaves
// the new point at a sample's hit, and its flag (inside or outside).
struct Vote
{
    Int32 polygon = -1;
    UChar flag = 0;
};

// The vote of sample idx (direction sum dsum, the outline heading along ahead there) on the
// cleaned mesh.
Vote CastVote(const MeshArrays& mesh, const SideAdjacency& adjacency, Int32 firstNew,
              const Vector& hit, const Vector& dsum, const Vector& ahead)
{
    Int32 j = firstNew;
    for (Int32 i = firstNew; i < mesh.pointCount; ++i)
        if (VectorEqual(mesh.points[i], hit, kPointTolerance))
        {
            j = i;
            break;
        }
    Vote vote;
    if (j >= mesh.pointCount - 1)
        return vote;
    // The polygons using j, in rising order: the first with a side from j to j + 1 is the
    // first such polygon of the whole mesh.
    const Int32* around = nullptr;
    Int32 aroundCount = 0;
    adjacency.GetPointPolys(j, &around, &aroundCount);
    const Vector* pt = mesh.points;
    for (Int32 n = 0; n < aroundCount; ++n)
    {
        const CPolygon& p = mesh.polygons[around[n]];
        Vector e;
        if (p.a == j && p.b == j + 1)
            e = pt[p.d] - pt[p.a];
        else if (p.b == j && p.c == j + 1)
            e = pt[p.a] - pt[p.b];
        else if (IsTriangle(p) ? (p.c == j && p.a == j + 1) : (p.c == j && p.d == j + 1))
            e = pt[p.b] - pt[p.c];
        else if (!IsTriangle(p) && p.d == j && p.a == j + 1)
            e = pt[p.c] - pt[p.d];
        else
            continue;
        // The polygon runs along the chain from j to j + 1, so it lies on the chain's left in
        // its own winding, and the chain runs as the outline does: the polygon is inside when
        // the outline's left there points against the side normals. On a sliver along the
        // chain, or a small polygon at an outline's corner, e would point almost along the
        // chain; it serves only where polygon or outline give no left.
        const Vector left = Cross(CalcFaceNormal(pt, p), ahead);
        const Float facing = left.GetSquaredLength() > 0.0 ? Dot(left, dsum) : Dot(e, dsum);
        vote.polygon = around[n];
        vote.flag = facing < 0.0 ? CUT_FLAG_INSIDE | CUT_FLAG_VISITED : CUT_FLAG_VISITED;
        return vote;
    }
    return vote;
}

// Which side of the chain is inside, from the votes at three samples (0, 1, 2, or 0, 2, 4
// beyond eight samples); answers the seed polygon of the fill with its flag set.
Int32 VoteForSeed(const MeshArrays& mesh, const SideAdjacency& adjacency, Int32 firstNew,
                  const CutSample* samples, Int32 m, UChar* flags)
{
    const Int32 stride = m > 8 ? 2 : 1;
    Vote votes[3];
    for (Int32 v = 0; v < 3; ++v)
    {
        // Past the loop's end (fewer than three samples) the samples come round again.
        const Int32 idx = (v * stride) % m;
        const Vector dsum = samples[idx == 0 ? m - 1 : idx - 1].side + samples[idx].side;
        const Vector ahead = samples[(idx + 1) % m].hit - samples[(idx + m - 1) % m].hit;
        votes[v] = CastVote(mesh, adjacency, firstNew, samples[idx].hit, dsum, ahead);
        if (votes[v].polygon >= 0)
            flags[votes[v].polygon] = votes[v].flag;
    }
    Vote seed = votes[0];
    if (votes[0].polygon < 0)
    {
        seed = votes[1].polygon >= 0 ? votes[1] : votes[2];
        if (seed.polygon < 0)
            seed = {0, CUT_FLAG_VISITED};
    }
    else if (votes[1].polygon >= 0)
    {
        if (votes[0].flag != votes[1].flag && votes[2].polygon >= 0 &&
            votes[2].flag != votes[0].flag)
            seed.flag = votes[1].flag;
        for (Int32 v = 1; v < 3; ++v)
            if (votes[v].polygon >= 0)
                flags[votes[v].polygon] = 0;
    }
    else if (votes[2].polygon >= 0)
        flags[votes[2].polygon] = 0;
    // Votes may share a polygon: the seed's flag is written last, so that it keeps the
    // visited bit the fill needs.
    flags[seed.polygon] = seed.flag;
    return seed.polygon;
}

// Selects the region the flags mark (or its complement) and, with edgeBevel, the sides of
// the unselected polygons that face it.
void SelectRegion(PolygonObject* mesh, UChar* flags, const SideAdjacency& adjacency, Bool edgeBevel,
                  Bool invert)
{
    const Int32 count = mesh->GetPolygonCount();
    SelectFlaggedPolygons(mesh, count, flags, invert);
    if (edgeBevel)
        SelectBorderEdges(mesh, count, flags, adjacency);
}

// The steps after the split on the cleaned mesh: the vote, the fill and the selections.
Int32 SelectInsideTheChain(PolygonObject* mesh, Int32 firstNew, const CutSample* samples, Int32 m,
                           Bool edgeBevel, Bool invert)
{
    const MeshArrays arrays = FetchArrays(mesh, nullptr);
    UChar* flags = NewMemClear<UChar>(arrays.polygonCount);
    if (!flags)
        return FailAsOutOfMemory();
    // The vote looks round the new points only; the fill and the border edges read the sides.
    SideAdjacency adjacency;
    Int32 result = CUT_FAILED;
    if (!adjacency.Init(arrays.pointCount, arrays.polygons, arrays.polygonCount,
                        std::min(firstNew, arrays.pointCount)))
        FailAsOutOfMemory();
    else
    {
        // The fill raises the error itself when its stack cannot be had.
        const Int32 seed = VoteForSeed(arrays, adjacency, firstNew, samples, m, flags);
        if (FloodFillInside(arrays.polygons, seed, firstNew, arrays.pointCount - firstNew - 1,
                            flags, adjacency))
        {
            SelectRegion(mesh, flags, adjacency, edgeBevel, invert);
            result = CUT_DONE;
        }
    }
    DeleteMem(flags);
    return result;
}

// The split records of the projected outline; CUT_DONE with records filled, else the answer.
Int32 WalkTheOutline(const MeshArrays& mesh, CutPolygonIndex& index, const CutSample* samples,
                     Int32 m, const Matrix& inverse, SplitRecords& records)
{
    SideNeighbors neighbors(mesh, index);
    if (!records.Allocate(8 * m))
        return FailAsOutOfMemory();
    OutlineWalk walk(mesh, index, neighbors, samples, m, inverse, records);
    switch (walk.Run())
    {
    case WalkEnd::Closed:
        // The chain closes on one point: the last crossing is the first record's.
        records.Last().point = records.First().point;
        return CUT_DONE;
    case WalkEnd::Open:
        return CUT_DONE;
    case WalkEnd::NoMemory:
        return CUT_FAILED;
    case WalkEnd::Going:
    case WalkEnd::Nothing:
        break;
    }
    return CUT_NOTHING;
}

} // namespace

Int32 CutMeshAlongProjectedSpline(BaseDocument* document, PolygonObject* mesh, CutSample* samples,
                                  Int32 m, const Matrix& frame, Bool edgeBevel, Bool invert,
                                  Bool uvw)
{
    assert(mesh);
    if (m < 1)
        return CUT_NOTHING;
    assert(samples);
    // Eight records per sample must be countable before a sample is read.
    if (8 * Int64{m} > kMaxCount)
        return FailAsOutOfMemory();
    VariableTag* uvwTag = FindUvwTag(mesh, uvw);
    const MeshArrays arrays = FetchArrays(mesh, uvwTag);
    // Both segment routines compare points in the projection plane: they get the frame's
    // inverse, which takes mesh points into frame coordinates.
    const Matrix inverse = InvertMatrix(frame);
    // The casts and the border search ask the index, which answers as the scans over all
    // polygons do (it raises the out-of-memory error itself).
    CutPolygonIndex index;
    index.Init(arrays.points, arrays.pointCount, arrays.polygons, arrays.polygonCount);
    if (!index.IndexCasts(frame.v3, samples, m))
        return CUT_FAILED;
    Bool allHit = true;
    if (!CastSamples(arrays, index, inverse, samples, m, frame.v3, allHit))
        return CUT_NOTHING;
    if (!allHit)
        RetryMissedSamples(arrays, index, samples, m, frame.v3);
    StartWhereTheOutlineEnters(samples, m);

    SplitRecords records;
    const Int32 walked = WalkTheOutline(arrays, index, samples, m, inverse, records);
    if (walked != CUT_DONE)
        return walked;
    const Int32 firstNew = arrays.pointCount;
    if (EnlargeForSplit(mesh, records.Count()) != CUT_DONE)
        return CUT_FAILED;
    const Int32 split = SplitCrossedPolygons(mesh, firstNew, arrays.polygonCount, records.Data(),
                                             records.Count(), frame, uvwTag);
    const Bool cleaned =
        CleanUpAfterSplit(document, mesh, arrays.polygonCount, records, index.HasSidedEmptySlot());
    records.Release();
    if (!cleaned)
        return FailAsOutOfMemory();
    // The split answers -1 when the mesh could not grow.
    if (split == CUT_FAILED)
        return FailAsOutOfMemory();
    if (split != CUT_DONE)
        return split;
    return SelectInsideTheChain(mesh, firstNew, samples, m, edgeBevel, invert);
}
