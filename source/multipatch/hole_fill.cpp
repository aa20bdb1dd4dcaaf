#include "multipatch/hole_fill.h"

#include "main/geometry_helpers.h"
#include "multipatch/cap_extrusion.h"
#include "multipatch/find_border_loop.h"
#include "multipatch/hole_numbering.h"
#include "multipatch/mesh_cleanup.h"
#include "multipatch/multipatch_ids.h"

#include <cassert>
#include <limits>

namespace
{

constexpr Int64 kSpareElements = 200;        // room the resize leaves beyond the budgets
constexpr Float kUnfilledTolerance = 0.0001; // optimize when no hole is enabled
constexpr Float kFilledTolerance = 0.001;    // optimize after the caps

// Sends the pre-fill command with the side count; its result is not looked at.
void Prefill(BaseDocument* doc, PolygonObject* op, Float sides)
{
    BaseContainer settings;
    settings.SetFloat(MDATA_PREFILL_SIDES, sides);
    RunModelingCommand(MCOMMAND_PREFILL, doc, op, &settings);
}

// The three stages in turn, as far as they go.
Bool Fill(BaseDocument* doc, PolygonObject* op, BaseContainer& bc, MeshAdjacency& adjacency)
{
    HoleFill fill(doc, op, bc, &adjacency);
    switch (fill.Prepare())
    {
    case HoleFill::Next::Fail:
        return false;
    case HoleFill::Next::Done:
        return true;
    case HoleFill::Next::Cap:
        break;
    }
    if (!fill.Cap())
        return false;
    fill.Finish();
    return true;
}

} // namespace

Bool FillHoles(BaseDocument* doc, PolygonObject* op, BaseContainer& bc)
{
    MeshAdjacency adjacency;
    return FillHoles(doc, op, bc, adjacency);
}

Bool FillHoles(BaseDocument* doc, PolygonObject* op, BaseContainer& bc, MeshAdjacency& adjacency)
{
    assert(op);
    const Bool filled = Fill(doc, op, bc, adjacency);
    adjacency.Forget(); // whatever the answer, op may have changed
    return filled;
}

HoleFill::HoleFill(BaseDocument* doc, PolygonObject* op, BaseContainer& bc,
                   MeshAdjacency* adjacency)
    : doc_(doc), op_(op), bc_(bc), adjacency_(adjacency), cap_(ReadCapParameters(bc))
{
}

HoleFill::~HoleFill()
{
    FreeBuffers();
    FreeBorderSides(sides_);
}

HoleFill::Next HoleFill::Prepare()
{
    MeshAdjacency own;
    MeshAdjacency& adjacency = adjacency_ ? *adjacency_ : own;
    if (cap_.prefill != 0.0)
    {
        Prefill(doc_, op_, cap_.prefill);
        adjacency.Forget();
    }
    pc_ = op_->GetPointCount();
    vc_ = op_->GetPolygonCount();
    if (!CollectBorderSides(sides_, *op_, adjacency))
        return Fail();
    if (vc_ <= 0 || sides_.n == 0)
    {
        bc_.SetInt32(MULTIPATCH_HOLE_COUNT, 0);
        return Next::Done;
    }
    if (NumberHoles(sides_, op_->GetPointR(), bc_) < 0)
        return Next::Fail; // a border that cannot be followed, found before op changes
    const BaseObject* spline =
        cap_.mode == 3 ? bc_.GetObjectLink(MULTIPATCH_CAP_PROFILE, doc_) : nullptr;
    if (!BuildCapProfile(mode_, profile_, chamfer_, cap_, spline))
        return Fail();
    if (mode_ == 0 && cap_.offset == 0.0)
        return Next::Done;
    // Without an enabled hole op need not grow first: the optimize would take the room off
    // again, unused.
    Int32 cursor = 0;
    const Int32 first =
        FindBorderLoop(sides_.records, sides_.n, BORDER_EDGE_TAKEN, sides_.links, cursor);
    if (first == kBorderLoopOverrun)
        return Next::Fail; // a border that cannot be followed, found before op changes
    if (first == kNoFreeBorderRecord)
    {
        FreeBuffers();
        OptimizeMesh(doc_, op_, kUnfilledTolerance, true, true);
        return Next::Done;
    }
    if (MakeRoom() == Next::Fail)
        return Next::Fail;
    if (!CollectBorderPoints(sides_, *op_, pc_))
        return Fail();
    SetUpWalk();
    return Next::Cap;
}

Bool HoleFill::Cap()
{
    CapRingState state;
    state.P = pc_;
    state.V = vc_;
    state.corners = corners_;
    Int32 cursor = 0;
    Int32 start;
    while ((start = FindBorderLoop(sides_.records, sides_.n, BORDER_EDGE_TAKEN, sides_.links,
                                   cursor)) >= 0)
        if (!WalkCapLoop(settings_, state, start))
            return false;
    // Records that no chain reaches would stay uncapped: fail as a cap out of room does.
    if (start == kBorderLoopOverrun)
        return false;
    return chamfer_ <= 0.0 || ChamferCapCorners(settings_, state);
}

void HoleFill::Finish()
{
    FreeBuffers();
    OptimizeMesh(doc_, op_, kFilledTolerance, true, true);
    if (bc_.GetBool(MULTIPATCH_UVW))
        CopyUVWsToNewPolygons(op_, vc_, false);
    if (bc_.GetBool(MULTIPATCH_CAP_FLAT))
        ExtrudeHoleCaps(doc_, op_, bc_, sides_.records, sides_.n);
}

// A failed allocation, reported to the host.
HoleFill::Next HoleFill::Fail()
{
    RaisePrebuiltError(PREBUILTERROR::OUTOFMEMORY);
    return Next::Fail;
}

// The budgets of the walk, and op grown once to hold them and some spare room; mode 0 only
// moves points and keeps op's size. Each side makes at most three sections and, at a reflex
// corner, two more points and two triangles; with a chamfer, a convex corner makes up to a
// section's count more points and polygons.
HoleFill::Next HoleFill::MakeRoom()
{
    settings_.pointBudget = pc_;
    settings_.polygonBudget = vc_;
    if (mode_ == 0)
        return Next::Cap;
    const Int64 n = sides_.n;
    const Int64 rings = profile_.count * n;
    const Int64 chamfer = chamfer_ != 0.0 ? rings : 0;
    settings_.pointBudget = pc_ + 3 * rings + 2 * n + chamfer;
    settings_.polygonBudget = vc_ + 3 * rings + 2 * n + chamfer;
    const Int64 points = settings_.pointBudget + kSpareElements;
    const Int64 polygons = settings_.polygonBudget + kSpareElements;
    constexpr Int64 limit = std::numeric_limits<Int32>::max();
    if (points > limit || polygons > limit)
        return Fail();
    corners_ = NewMemClear<CapCorner>(n);
    if (!corners_)
        return Fail();
    return op_->ResizeObject(static_cast<Int32>(points), static_cast<Int32>(polygons)) ? Next::Cap
                                                                                       : Next::Fail;
}

void HoleFill::SetUpWalk()
{
    settings_.records = sides_.records;
    settings_.n = sides_.n;
    settings_.links = &sides_.links;
    settings_.profile = profile_.points;
    settings_.count = profile_.count;
    settings_.mode = mode_;
    settings_.s = cap_.size;
    settings_.capOffset = cap_.offset;
    settings_.effectiveOffset = mode_ == 0 ? cap_.offset : cap_.size + cap_.offset;
    settings_.c = chamfer_;
    settings_.d = cap_.depth;
    settings_.capAngle = cap_.angle;
    settings_.angleLimit = cap_.angleLimit;
    settings_.normalSums = sides_.normalSums;
    settings_.initial = sides_.initial;
    settings_.points = op_->GetPointW();
    settings_.pointCapacity = op_->GetPointCount();
    settings_.polygons = op_->GetPolygonW();
    settings_.polygonCapacity = op_->GetPolygonCount();
    settings_.edges = op_->GetEdgeS();
}

// The normal sums, the initial positions, the profile and the corners, which the steps after
// the cap do not need.
void HoleFill::FreeBuffers()
{
    FreeBorderPoints(sides_);
    FreeCapProfile(profile_);
    DeleteMem(corners_);
}
