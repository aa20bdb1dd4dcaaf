#include "multipatch/cut_groups.h"

#include "corvella/spline_access.h"
#include "main/geometry_helpers.h"
#include "multipatch/cut_along_outline.h"
#include "multipatch/extrude_settings.h"
#include "multipatch/mesh_cleanup.h"
#include "multipatch/multipatch_ids.h"
#include "multipatch/region_selection.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace
{

enum : Int32
{
    CUT_MODE_ALONG = 1,
    CUT_MODE_INSIDE = 2,

    // The bevel's settings that the host's headers do not name.
    KEY_BEVEL_GROUP = 2040,
    KEY_BEVEL_INSET = 2042,
    KEY_BEVEL_VARIANCE = 2044,
    KEY_BEVEL_INSET_VARIANCE = 2045,
    KEY_BEVEL_SUBDIVISION = 2172,
    KEY_BEVEL_SHAPE = 2175,
};

// The id of cut group g's parameter whose id in the first group is id.
constexpr Int32 Param(Int32 g, Int32 id)
{
    return g + id - MULTIPATCH_CUT_LINK;
}

// Each coordinate of a kept sample differs from the previous one by more than this.
constexpr Float kSampleDrop = 0.01;
// The extrusion the move variant leaves to the host; the rest of the offset is a move.
constexpr Float kMoveExtrusion = 0.01;
constexpr Int32 kSplineHelpFlags = SPLINEHELPFLAGS_GLOBALSPACE | SPLINEHELPFLAGS_CONTINUECURVE;
// A LINEAR outline's samples per side: its start point and this many more between.
constexpr Int64 kLinearSamplesPerSide = 4;

// The spline a cut group follows and how its curve comes into world space.
struct CutOutline
{
    SplineObject* spline = nullptr;
    Matrix toWorld; // F: the identity for the link itself, else the link's global matrix
    Bool linear = false;
    Int64 count = 0; // the samples asked for
};

// The closed spline behind group g's link and the number of samples it asks for; false when
// there is nothing to sample.
Bool ResolveOutline(BaseDocument* document, BaseContainer& data, Int32 g, CutOutline& outline)
{
    BaseObject* link = data.GetObjectLink(g, document);
    if (!link)
        return false;
    BaseObject* found = GetSplineFromLink(document, link, true);
    SplineObject* spline = found ? found->GetRealSpline() : nullptr;
    if (!spline || !spline->IsClosed())
        return false;
    outline.spline = spline;
    outline.toWorld = found == link ? Matrix() : link->GetMg();
    outline.linear = spline->GetInterpolationType() == SPLINETYPE::LINEAR;
    if (outline.linear)
    {
        // Only segment 0 is sampled, so only its points count.
        const Int64 points =
            spline->GetSegmentCount() > 0 ? spline->GetSegmentR()[0].cnt : spline->GetPointCount();
        outline.count = points < 3 ? 0 : points * kLinearSamplesPerSide;
    }
    else
        outline.count = data.GetInt32(Param(g, MULTIPATCH_CUT_SAMPLES), 0);
    return outline.count >= 3;
}

// The n + 1 zero-filled records of the sample array, counted in 64 bits: an array the
// modes cannot index with Int32 fails as a failed allocation does.
CutSample* AllocateSamples(Int64 count)
{
    CutSample* samples =
        count < std::numeric_limits<Int32>::max() ? NewMemClear<CutSample>(count + 1) : nullptr;
    if (!samples)
        RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
    return samples;
}

// Takes samples of an outline through its spline helper into the sample array, dropping a
// point within kSampleDrop of the last sample taken.
class OutlineSampler
{
  public:
    OutlineSampler(SplineHelp& help, const CutOutline& outline, const Matrix& toOp,
                   CutSample* samples)
        : help_(help), toWorld_(outline.toWorld), turn_(outline.toWorld), toOp_(toOp),
          samples_(samples)
    {
        turn_.off = Vector(); // F' turns the side normal as F turns the curve
    }
    Int64 Taken() const { return taken_; }
    void Offer(Float t)
    {
        const Vector world = toWorld_ * help_.GetPosition(t, 0, false, false);
        const Vector position = toOp_ * world;
        if (taken_ > 0 && VectorEqual(position, samples_[taken_ - 1].position, kSampleDrop))
            return;
        samples_[taken_].position = position;
        samples_[taken_].side = toOp_ * (world + turn_ * help_.GetSideNormal(t, 0, false, false));
        ++taken_;
    }

  private:
    SplineHelp& help_;
    Matrix toWorld_;
    Matrix turn_;
    Matrix toOp_;
    CutSample* samples_;
    Int64 taken_ = 0;
};

// n samples at t = 0, 1/n, 2/n, ... while t stays within 1; dropped points do not count, so
// after drops t can reach 1, the start of the closed curve again.
void SampleEvenly(OutlineSampler& sampler, Int64 count)
{
    const Float step = 1.0 / static_cast<Float>(count);
    sampler.Offer(0.0);
    for (Float t = step; t <= 1.0 && sampler.Taken() < count; t += step)
        sampler.Offer(t);
}

// Each point of segment 0 and three more evenly along the side that follows it, at their
// arc-length parameters, once around in order.
Bool SampleLinear(OutlineSampler& sampler, const SplineObject* spline, Int64 count)
{
    SplineLengthData* length = SplineLengthData::Alloc();
    const Bool measured = length && length->Init(spline, 0);
    for (Int64 k = 0; measured && k < count; ++k)
    {
        const Int32 point = static_cast<Int32>(k / kLinearSamplesPerSide);
        const Float start = length->GetSegmentLength(0, point);
        const Float end = length->GetSegmentLength(0, point + 1);
        const Float share = static_cast<Float>(k % kLinearSamplesPerSide) /
                            static_cast<Float>(kLinearSamplesPerSide);
        sampler.Offer(start + (end - start) * share);
    }
    SplineLengthData::Free(length);
    return measured;
}

CutSample* Sample(BaseObject* op, const CutOutline& outline, Int32& m)
{
    CutSample* samples = AllocateSamples(outline.count);
    if (!samples)
        return nullptr;
    SplineHelp* help = SplineHelp::Alloc();
    Bool sampled = help && help->InitSplineWith(outline.spline, kSplineHelpFlags);
    if (sampled)
    {
        OutlineSampler sampler(*help, outline, InvertMatrix(op->GetMg()), samples);
        if (outline.linear)
            sampled = SampleLinear(sampler, outline.spline, outline.count);
        else
            SampleEvenly(sampler, outline.count);
        m = static_cast<Int32>(sampler.Taken());
    }
    SplineHelp::Free(help);
    if (!sampled)
    {
        m = 0;
        DeleteMem(samples);
    }
    return samples;
}

Int32 RunMode(BaseDocument* document, PolygonObject* mesh, BaseContainer& data, Int32 g,
              CutSample* samples, Int32 m, const Matrix& frame)
{
    const Bool edgeBevel = data.GetBool(Param(g, MULTIPATCH_CUT_EDGE_BEVEL), false);
    const Bool invert = data.GetBool(Param(g, MULTIPATCH_CUT_INVERT), false);
    switch (data.GetInt32(Param(g, MULTIPATCH_CUT_MODE), 0))
    {
    case CUT_MODE_ALONG:
        return CutMeshAlongProjectedSpline(document, mesh, samples, m, frame, edgeBevel, invert,
                                           data.GetBool(MULTIPATCH_UVW, false));
    case CUT_MODE_INSIDE:
        return SelectInsideProjectedSpline(document, mesh, samples, m, frame, edgeBevel, invert);
    default:
        return 0;
    }
}

// Calls visit(polygon) for every selected polygon of mesh, in rising order.
template <typename Visit> void ForEachSelected(PolygonObject* mesh, Visit visit)
{
    const BaseSelect* selection = mesh->GetPolygonS();
    const Int32 polygonCount = mesh->GetPolygonCount();
    Int32 a = 0;
    Int32 b = 0;
    for (Int32 range = 0; selection->GetRange(range, polygonCount - 1, &a, &b); ++range)
        for (Int32 polygon = a; polygon <= b; ++polygon)
            visit(polygon);
}

// Moves every point of the selected polygons once by the rest of the extrusion, along the
// projection direction turned to the side the lowest selected polygon faces.
Bool MoveRegion(PolygonObject* mesh, const Matrix& frame, Float rest)
{
    const BaseSelect* selection = mesh->GetPolygonS();
    Int32 lowest = 0;
    Int32 last = 0;
    if (!selection->GetRange(0, mesh->GetPolygonCount() - 1, &lowest, &last))
        return true;
    Vector* points = mesh->GetPointW();
    const CPolygon* polygons = mesh->GetPolygonR();
    const Vector normal = CalcFaceNormal(points, polygons[lowest]);
    const Vector offset = (Dot(normal, frame.v3) > 0.0 ? frame.v3 : -frame.v3) * rest;
    // A mark per point keeps a point shared by several polygons to one move.
    UChar* moved = NewMemClear<UChar>(mesh->GetPointCount());
    if (!moved)
    {
        RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
        return false;
    }
    auto move = [&](Int32 point)
    {
        if (moved[point])
            return;
        moved[point] = 1;
        points[point] += offset;
    };
    ForEachSelected(mesh,
                    [&](Int32 polygon)
                    {
                        const CPolygon& p = polygons[polygon];
                        move(p.a);
                        move(p.b);
                        move(p.c);
                        if (p.d != p.c)
                            move(p.d);
                    });
    DeleteMem(moved);
    return true;
}

// Empties every unselected polygon next to the region that has an open side of its own (the
// walls of an extruded region where nothing holds them), then drops the emptied polygons.
Bool RemoveOpenNeighbours(BaseDocument* document, PolygonObject* mesh)
{
    const Int32 polygonCount = mesh->GetPolygonCount();
    CPolygon* polygons = mesh->GetPolygonW();
    Neighbor neighbor;
    UChar* flags = NewMemClear<UChar>(polygonCount);
    if (!flags || !neighbor.Init(mesh->GetPointCount(), polygons, polygonCount, nullptr))
    {
        DeleteMem(flags);
        RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
        return false;
    }
    const BaseSelect* selection = mesh->GetPolygonS();
    ForEachSelected(mesh,
                    [&](Int32 polygon)
                    {
                        const PolyInfo* info = neighbor.GetPolyInfo(polygon);
                        for (Int32 side = 0; side < 4; ++side)
                        {
                            const Int32 across = info->face[side];
                            if (across < 0 || selection->IsSelected(across))
                                continue;
                            const PolyInfo* other = neighbor.GetPolyInfo(across);
                            for (Int32 k = 0; k < 4; ++k)
                                if (other->face[k] < 0)
                                    flags[across] = 1;
                        }
                    });
    for (Int32 polygon = 0; polygon < polygonCount; ++polygon)
        if (flags[polygon])
            polygons[polygon] = CPolygon(0, 0, 0, 0);
    DeleteMem(flags);
    OptimizeMesh(document, mesh, 0.0, false, true);
    return true;
}

// The extrusion of the region by offset (the move variant extrudes 0.01 and moves by the
// rest) and the clean-up of its neighbours. Answers the extrusion left to the inner bevel's
// sign in offset.
Bool Extrude(ModelingCommandData& cd, PolygonObject* mesh, const Matrix& frame, Bool move,
             Float& offset)
{
    // A non-finite offset cannot be extruded or moved by.
    if (!std::isfinite(offset))
        return false;
    BaseContainer& settings = *cd.bc;
    WriteExtrudeSettings(settings, true);
    Float extrusion = offset;
    if (move)
    {
        extrusion = offset > 0.0 ? kMoveExtrusion : -kMoveExtrusion;
        offset -= extrusion;
    }
    settings.SetFloat(MDATA_EXTRUDE_OFFSET, extrusion);
    if (!SendModelingCommand(MCOMMAND_EXTRUDE, cd))
        return false;
    if (move && !MoveRegion(mesh, frame, offset))
        return false;
    return RemoveOpenNeighbours(cd.doc, mesh);
}

// The bevel settings of both bevels: offset outward (inset) and upward (raise).
Bool Bevel(ModelingCommandData& cd, Float raise, Float inset)
{
    BaseContainer& settings = *cd.bc;
    settings.SetBool(KEY_BEVEL_GROUP, true);
    settings.SetFloat(BEVEL_OFFSET_INPUT, raise);
    settings.SetFloat(KEY_BEVEL_INSET, inset);
    settings.SetInt32(KEY_BEVEL_SUBDIVISION, 0);
    settings.SetInt32(KEY_BEVEL_SHAPE, 0);
    settings.SetFloat(KEY_BEVEL_VARIANCE, 0.0);
    settings.SetFloat(KEY_BEVEL_INSET_VARIANCE, 0.0);
    return RunBevelCommand(cd);
}

// Delete; or disconnect, extrude, inner bevel and edge bevel, then the selections cleared.
Bool RunRegionOperations(BaseDocument* document, PolygonObject* mesh, BaseContainer& data, Int32 g,
                         const Matrix& frame)
{
    ModelingCommandData cd;
    cd.doc = document;
    cd.op = mesh;
    cd.mode = MODELINGCOMMANDMODE::POLYGONSELECTION;
    if (data.GetBool(Param(g, MULTIPATCH_CUT_DELETE), false))
    {
        if (!SendModelingCommand(MCOMMAND_DELETE, cd))
            return false;
        OptimizeMesh(document, mesh, 0.0, false, true);
        return true;
    }
    // One container for the group's later commands: a key set for one stays for the next.
    BaseContainer settings;
    cd.bc = &settings;
    if (data.GetBool(Param(g, MULTIPATCH_CUT_DISCONNECT), false))
    {
        settings.SetBool(MDATA_DISCONNECT_PRESERVEGROUPS, true);
        if (!SendModelingCommand(MCOMMAND_DISCONNECT, cd))
            return false;
    }
    Float extrusion = 0.0;
    if (data.GetBool(Param(g, MULTIPATCH_CUT_EXTRUDE), false))
    {
        const Float offset = data.GetFloat(Param(g, MULTIPATCH_CUT_EXTRUDE_OFFSET), 0.0);
        if (offset != 0.0)
        {
            extrusion = offset;
            if (!Extrude(cd, mesh, frame,
                         data.GetBool(Param(g, MULTIPATCH_CUT_EXTRUDE_MOVE), false), extrusion))
                return false;
        }
    }
    if (data.GetBool(Param(g, MULTIPATCH_CUT_INNER_BEVEL), false))
    {
        const Float o = data.GetFloat(Param(g, MULTIPATCH_CUT_INNER_BEVEL_OFFSET), 0.0);
        if (!Bevel(cd, extrusion < 0.0 ? -o : o, o))
            return false;
    }
    if (data.GetBool(Param(g, MULTIPATCH_CUT_EDGE_BEVEL), false))
    {
        const Float e = data.GetFloat(Param(g, MULTIPATCH_CUT_EDGE_BEVEL_OFFSET), 0.0);
        cd.mode = MODELINGCOMMANDMODE::EDGESELECTION;
        if (!Bevel(cd, e, e))
            return false;
        mesh->GetEdgeS()->DeselectAll();
    }
    mesh->GetPolygonS()->DeselectAll();
    return true;
}

} // namespace

CutSample* SampleCutOutline(BaseDocument* document, BaseObject* op, BaseContainer& data, Int32 g,
                            Int32& m)
{
    assert(op);
    m = 0;
    CutOutline outline;
    if (!ResolveOutline(document, data, g, outline))
        return nullptr;
    return Sample(op, outline, m);
}

Bool BuildCutFrame(const BaseObject* link, const BaseObject* op, Int32 plane, Matrix& frame)
{
    assert(link && op);
    const Matrix axes = link->GetMg();
    const Matrix toOp = InvertMatrix(op->GetMg());
    const Vector x = toOp.TransformDirection(axes.v1);
    const Vector y = toOp.TransformDirection(axes.v2);
    const Vector z = toOp.TransformDirection(axes.v3);
    switch (plane)
    {
    case 1:
        frame = Matrix(Vector(), x, y, z);
        return true;
    case 2:
        frame = Matrix(Vector(), x, z, -y);
        return true;
    case 3:
        frame = Matrix(Vector(), -z, y, x);
        return true;
    default:
        return false;
    }
}

Bool ApplyCutGroup(BaseDocument* document, BaseObject* op, PolygonObject* mesh, BaseContainer& data,
                   Int32 g)
{
    assert(op && mesh);
    Int32 m = 0;
    CutSample* samples = SampleCutOutline(document, op, data, g, m);
    if (!samples)
        return true;
    Matrix frame;
    if (!BuildCutFrame(data.GetObjectLink(g, document), op,
                       data.GetInt32(Param(g, MULTIPATCH_CUT_PLANE), 0), frame))
    {
        DeleteMem(samples);
        return true;
    }
    const Int32 answer = RunMode(document, mesh, data, g, samples, m, frame);
    DeleteMem(samples);
    if (answer < 0)
        return false;
    if (answer == 0)
        return true;
    return RunRegionOperations(document, mesh, data, g, frame);
}
