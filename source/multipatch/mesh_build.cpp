#include "multipatch/mesh_build.h"

#include "corvella/grid.h"
#include "main/geometry_helpers.h"
#include "main/plugin_ids.h"
#include "main/resource_ids.h"
#include "multipatch/build_errors.h"
#include "multipatch/cut_groups.h"
#include "multipatch/hole_fill.h"
#include "multipatch/mesh_adjacency.h"
#include "multipatch/mesh_cleanup.h"
#include "multipatch/multipatch_ids.h"
#include "multipatch/seam_edges.h"
#include "multipatch/seam_stage.h"

#include <algorithm>
#include <cassert>

namespace
{

// The first optimize's tolerance while welding is off.
constexpr Float kUnweldedTolerance = 0.01;
// The optimize after the seam bevel's clean-up.
constexpr Float kSeamBevelTolerance = 0.001;

// The host's commands the pipeline sends.
constexpr Int32 kTriangulateCommand = 221;
constexpr Int32 kUntriangulateCommand = 222;
constexpr Int32 kMirrorCommand = 237;
constexpr Int32 kSeamEdgeCommand = 255;

// The settings of the commands the pipeline fills; what the keys mean is the host's.
struct BoolSetting
{
    Int32 key;
    Bool value;
};
constexpr BoolSetting kMirrorSwitches[] = {
    {2069, false}, {2070, true}, {2071, true}, {2120, true}, {2122, false}};
constexpr Int32 kMirrorPlane = 2068;
constexpr Int32 kMirrorTolerance = 2072;
constexpr Int32 kMirrorNormal = 2075;
constexpr BoolSetting kUntriangulateSwitches[] = {{2143, false}, {2121, false}};
// The seam bevel: its offset goes under both keys, the others are 0.
constexpr Int32 kBevelOffsetKeys[] = {BEVEL_OFFSET_INPUT, 2042};
constexpr Int32 kBevelZeroInts[] = {2172, 2175};
constexpr Int32 kBevelZeroFloats[] = {2044, 2045};

// The seam modes.
constexpr Int32 kSeamModeNone = 1;
constexpr Int32 kSeamModeCommand = 2;
constexpr Int32 kSeamModeBevel = 3;

void ShowMessage(Int32 stringId)
{
    MessageDialog(GeLoadString(stringId));
}

// A chain object that is merged: a polygon object with more than two points and a polygon.
Bool IsMerged(const BaseObject* op)
{
    return op->GetType() == Opolygon && op->GetTagDataCount(Tpoint) > 2 &&
           op->GetTagDataCount(Tpolygon) >= 1;
}

// The first object of the clone's chain: a Null's first child, else the clone.
BaseObject* ChainStart(BaseObject* clone, Int32& error)
{
    if (!clone)
    {
        error = MULTIPATCH_ERROR_NO_POLYGONS;
        return nullptr;
    }
    if (clone->GetType() != Onull)
        return clone;
    if (!clone->GetDown())
        error = MULTIPATCH_ERROR_EMPTY_NULL;
    return clone->GetDown();
}

struct MergeTotals
{
    Int64 points = 0;
    Int64 polygons = 0;
    Int32 objects = 0;
};

MergeTotals CountMerged(const BaseObject* first)
{
    MergeTotals totals;
    for (const BaseObject* op = first; op; op = op->GetNext())
        if (IsMerged(op))
        {
            totals.points += op->GetTagDataCount(Tpoint);
            totals.polygons += op->GetTagDataCount(Tpolygon);
            ++totals.objects;
        }
    return totals;
}

// The seam point list's entries for a patch child: each side's points and headers.
Int64 SeamCapacityOf(const PatchLayout& layout)
{
    const Int64 u = layout.u;
    return layout.borderCount == 3 ? 3 * u + 4 : 2 * (u + Int64(layout.v)) + 5;
}

struct ChildTotals
{
    Int32 counted = 0; // enabled children and polygon objects: one merged object each
    Int64 seamCapacity = 0;
};

ChildTotals CountChildren(const SeamPatch* children, Int32 count, Bool seams)
{
    ChildTotals totals;
    for (Int32 i = 0; i < count; ++i)
    {
        const SeamPatch& child = children[i];
        if (!IsMergedEntry(child))
            continue;
        ++totals.counted;
        if (seams && child.patch)
            totals.seamCapacity += SeamCapacityOf(child.layout);
    }
    return totals;
}

// The records of op's UVW tag, or null without a tag of a record per polygon.
const void* UvwRecords(const BaseObject* op)
{
    const auto* tag = static_cast<const VariableTag*>(op->GetTag(Tuvw));
    if (!tag || tag->GetDataCount() < op->GetTagDataCount(Tpolygon))
        return nullptr;
    return tag->GetDataAddressR();
}

Vector MirrorNormal(Int32 plane)
{
    switch (plane)
    {
    case 0:
        return Vector(0, 0, 1);
    case 1:
        return Vector(1, 0, 0);
    default:
        return Vector(0, 1, 0);
    }
}

// One build: the work data, freed on every path, and the result until it is answered.
class MeshBuild
{
  public:
    MeshBuild(BaseDocument* doc, BaseObject* op, BaseThread* thread)
        : doc_(doc), op_(op), bc_(*op->GetDataInstance()), thread_(thread)
    {
    }
    ~MeshBuild()
    {
        FreeMergeTables();
        DeleteMem(children_);
        DeleteMem(seams_.entries);
        BaseObject* result = result_;
        BaseObject::Free(result);
    }
    MeshBuild(const MeshBuild&) = delete;
    MeshBuild& operator=(const MeshBuild&) = delete;

    PolygonObject* Run(BaseObject* clone, Int32& error)
    {
        BaseObject* first = ChainStart(clone, error);
        if (!first)
            return nullptr;
        const MergeTotals totals = CountMerged(first);
        if (totals.points == 0 || totals.polygons == 0)
        {
            error = MULTIPATCH_ERROR_NO_POLYGONS;
            return nullptr;
        }
        seamsOn_ = bc_.GetBool(MULTIPATCH_SEAMS);
        // Each child's container is read once, for the counts here and for the seam stage.
        children_ = ReadSeamPatches(op_, childCount_);
        if (!children_ && op_->GetDown())
            return nullptr;
        const ChildTotals children = CountChildren(children_, childCount_, seamsOn_);
        if (children.counted != totals.objects)
        {
            error = MULTIPATCH_ERROR_CHILD_COUNT;
            return nullptr;
        }
        uvwOn_ = bc_.GetBool(MULTIPATCH_UVW);
        if (!Allocate(totals, children.seamCapacity, error) || !Merge(first))
            return nullptr;
        const MergedPoints merged{result_->GetPointW(), uvws_, pointOffsets_, totals.objects};
        if (!WeldSharedBorders(doc_, op_, children_, childCount_, merged,
                               seamsOn_ ? &seams_ : nullptr, thread_, error) ||
            !WriteUvwTag(error))
            return nullptr;
        FreeMergeTables();
        if (!RunPipeline())
            return nullptr;
        result_->Message(MSG_UPDATE);
        PolygonObject* result = result_;
        result_ = nullptr;
        return result;
    }

  private:
    // The offset tables, the point UVWs, the seam point list and the result. Counts beyond
    // Int32 fail as their allocation does.
    Bool Allocate(const MergeTotals& totals, Int64 seamCapacity, Int32& error)
    {
        pointOffsets_ = NewMemClear<Int32>(Int64(totals.objects) + 1);
        if (!pointOffsets_)
        {
            error = MULTIPATCH_ERROR_OFFSET_TABLE;
            return false;
        }
        polygonOffsets_ = NewMemClear<Int32>(Int64(totals.objects) + 1);
        if (!polygonOffsets_)
            return NoMemory();
        if (uvwOn_)
        {
            // Each object's share is cleared as it is merged, while it is in the cache.
            uvws_ = FitsInt32(totals.points) ? NewMem<Vector>(totals.points) : nullptr;
            if (!uvws_)
                return NoMemorySwitchingOff(MULTIPATCH_UVW);
        }
        if (seamsOn_)
        {
            // Filled seam by seam; no reader looks past the used entries.
            seams_.entries = FitsInt32(seamCapacity) ? NewMem<Vector>(seamCapacity) : nullptr;
            if (!seams_.entries)
                return NoMemorySwitchingOff(MULTIPATCH_SEAMS);
            seams_.capacity = static_cast<Int32>(seamCapacity);
        }
        if (FitsInt32(totals.points) && FitsInt32(totals.polygons))
            result_ = PolygonObject::Alloc(static_cast<Int32>(totals.points),
                                           static_cast<Int32>(totals.polygons));
        return result_ || NoMemory();
    }

    // The no-memory message; the build ends.
    static Bool NoMemory()
    {
        ShowMessage(IDS_MULTIPATCH_NO_MEMORY);
        return false;
    }

    // The same, and the option that needed the memory (or the UVW tags) goes off.
    Bool NoMemorySwitchingOff(Int32 option)
    {
        bc_.SetBool(option, false);
        return NoMemory();
    }

    // Copies each merged object's points (by its matrix) and polygons (onto its points) into
    // the result, and each polygon's UVWs onto its points; false for a chain object without
    // UVWs while they are on. The objects go last to first: the result's clear has just passed
    // the last ones' points and polygons, which are still in cache.
    Bool Merge(const BaseObject* first)
    {
        const BaseObject* last = nullptr;
        Int32 k = 0;
        if (!FillOffsets(first, last, k))
            return false;
        for (const BaseObject* op = last; k > 0; op = op->GetPred())
            if (IsMerged(op))
            {
                --k;
                MergeObject(static_cast<const PolygonObject&>(*op), pointOffsets_[k],
                            polygonOffsets_[k], uvwOn_ ? UvwRecords(op) : nullptr);
            }
        return true;
    }

    // The first point and polygon of each merged object and the totals after them, the
    // chain's last object and the count k of merged objects; false for a chain object without
    // UVWs while they are on.
    Bool FillOffsets(const BaseObject* first, const BaseObject*& last, Int32& k)
    {
        k = 0;
        Int32 pointBase = 0;
        Int32 polygonBase = 0;
        for (const BaseObject* op = first; op; op = op->GetNext())
        {
            last = op;
            pointOffsets_[k] = pointBase;
            polygonOffsets_[k] = polygonBase;
            if (uvwOn_ && !UvwRecords(op))
                return NoMemorySwitchingOff(MULTIPATCH_UVW);
            if (!IsMerged(op))
                continue;
            pointBase += op->GetTagDataCount(Tpoint);
            polygonBase += op->GetTagDataCount(Tpolygon);
            ++k;
        }
        pointOffsets_[k] = pointBase;
        polygonOffsets_[k] = polygonBase;
        return true;
    }

    void MergeObject(const PolygonObject& op, Int32 pointBase, Int32 polygonBase, const void* uvws)
    {
        const Matrix ml = op.GetMl();
        const Vector* points = op.GetPointR();
        Vector* to = result_->GetPointW() + pointBase;
        for (Int32 i = 0; i < op.GetPointCount(); ++i)
            to[i] = ml * points[i];

        const CPolygon* polygons = op.GetPolygonR();
        CPolygon* into = result_->GetPolygonW() + polygonBase;
        // Points no polygon uses keep a zero UVW.
        if (uvws)
            std::fill_n(uvws_ + pointBase, op.GetPointCount(), Vector());
        for (Int32 i = 0; i < op.GetPolygonCount(); ++i)
        {
            const CPolygon& p = polygons[i];
            into[i] = CPolygon(p.a + pointBase, p.b + pointBase, p.c + pointBase, p.d + pointBase);
            if (!uvws)
                continue;
            // A later polygon overwrites what an earlier one wrote for a shared point.
            UVWStruct uv;
            UVWTag::Get(uvws, i, uv);
            uvws_[into[i].a] = uv.a;
            uvws_[into[i].b] = uv.b;
            uvws_[into[i].c] = uv.c;
            uvws_[into[i].d] = uv.d;
        }
    }

    // Each polygon's UVWs from the point UVWs at its corners.
    Bool WriteUvwTag(Int32& error)
    {
        if (!uvwOn_)
            return true;
        const Int32 count = result_->GetPolygonCount();
        VariableTag* tag = result_->MakeVariableTag(Tuvw, count);
        if (!tag)
        {
            error = MULTIPATCH_ERROR_UVW_TAG;
            return false;
        }
        UVWHandle data = tag->GetDataAddressW();
        const CPolygon* polygons = result_->GetPolygonR();
        // Last to first: the tag's clear has just passed its last records, still in cache.
        for (Int32 i = count; i-- > 0;)
        {
            const CPolygon& p = polygons[i];
            UVWTag::Set(data, i, UVWStruct(uvws_[p.a], uvws_[p.b], uvws_[p.c], uvws_[p.d]));
        }
        return true;
    }

    void FreeMergeTables()
    {
        DeleteMem(uvws_);
        DeleteMem(pointOffsets_);
        DeleteMem(polygonOffsets_);
    }

    // The steps after the merge, in their order; false after a message box.
    Bool RunPipeline()
    {
        const Float tolerance = bc_.GetBool(MULTIPATCH_WELD)
                                    ? bc_.GetFloat(MULTIPATCH_WELD_TOLERANCE)
                                    : kUnweldedTolerance;
        OptimizeMesh(doc_, result_, tolerance, true, true);
        if (bc_.GetBool(MULTIPATCH_CUTS) && !ApplyCutGroups())
            return false;
        // The seam edges only read the mesh; unless the mirror changes it, the hole step's
        // border sides come from the same adjacency.
        MeshAdjacency adjacency;
        const Bool seamEdges =
            seamsOn_ && SelectSeamEdges(result_, seams_.entries, seams_.used, tolerance, adjacency);
        if (bc_.GetBool(MULTIPATCH_MIRROR))
        {
            Mirror();
            adjacency.Forget();
        }
        if (bc_.GetBool(MULTIPATCH_HOLES) && !FillHoles(doc_, result_, bc_, adjacency))
        {
            ShowMessage(IDS_MULTIPATCH_HOLES_FAILED);
            return false;
        }
        CopySmoothing();
        if (seamEdges && !ApplySeamMode())
        {
            ShowMessage(IDS_MULTIPATCH_SEAM_EDGES_FAILED);
            return false;
        }
        DeleteMem(seams_.entries);
        if (bc_.GetBool(MULTIPATCH_OPTIMIZE))
            OptimizeMesh(doc_, result_, bc_.GetFloat(MULTIPATCH_OPTIMIZE_TOLERANCE), true, true);
        FinishPolygons();
        return true;
    }

    Bool ApplyCutGroups()
    {
        for (Int32 k = 0; k < MULTIPATCH_CUT_GROUP_COUNT; ++k)
            if (!ApplyCutGroup(doc_, op_, result_, bc_, MultiPatchCutId(MULTIPATCH_CUT_LINK, k)))
            {
                ShowMessage(IDS_MULTIPATCH_CUT_FAILED);
                return false;
            }
        return true;
    }

    void Mirror()
    {
        BaseContainer settings;
        for (const BoolSetting& setting : kMirrorSwitches)
            settings.SetBool(setting.key, setting.value);
        settings.SetFloat(kMirrorTolerance, bc_.GetFloat(MULTIPATCH_OPTIMIZE_TOLERANCE));
        const Int32 plane = bc_.GetInt32(MULTIPATCH_MIRROR_PLANE);
        settings.SetInt32(kMirrorPlane, plane);
        settings.SetVector(kMirrorNormal, MirrorNormal(plane));
        RunModelingCommand(kMirrorCommand, doc_, result_, &settings);
    }

    // The MultiPatch's smoothing tag, if it has one, carries over to the result.
    void CopySmoothing()
    {
        const BaseTag* phong = op_->GetTag(Tphong);
        if (!phong)
            return;
        const BaseContainer& settings = *phong->GetDataInstance();
        result_->SetPhong(true, settings.GetBool(PHONGTAG_PHONG_ANGLELIMIT),
                          settings.GetFloat(PHONGTAG_PHONG_ANGLE));
    }

    // What the seam mode does to the selected seam edges; false when it fails or is unknown.
    Bool ApplySeamMode()
    {
        const Int32 polygonCount = result_->GetPolygonCount();
        BaseContainer settings;
        ModelingCommandData cd;
        cd.doc = doc_;
        cd.op = result_;
        cd.bc = &settings;
        cd.mode = MODELINGCOMMANDMODE::EDGESELECTION;
        switch (bc_.GetInt32(MULTIPATCH_SEAM_MODE))
        {
        case kSeamModeNone:
            return true;
        case kSeamModeCommand:
            return SendModelingCommand(kSeamEdgeCommand, cd);
        case kSeamModeBevel:
            return BevelSeams(cd, polygonCount);
        default:
            return false;
        }
    }

    Bool BevelSeams(ModelingCommandData& cd, Int32 polygonCount)
    {
        const Float offset = bc_.GetFloat(MULTIPATCH_SEAM_BEVEL);
        for (const Int32 key : kBevelOffsetKeys)
            cd.bc->SetFloat(key, offset);
        for (const Int32 key : kBevelZeroInts)
            cd.bc->SetInt32(key, 0);
        for (const Int32 key : kBevelZeroFloats)
            cd.bc->SetFloat(key, 0.0);
        if (!RunBevelCommand(cd))
            return false;
        if (FixSeamBevelPoints(result_, seams_.entries, seams_.used, offset))
            OptimizeMesh(doc_, result_, kSeamBevelTolerance, true, true);
        if (uvwOn_)
            CopyUVWsToNewPolygons(result_, polygonCount, true);
        return true;
    }

    void FinishPolygons()
    {
        if (bc_.GetBool(MULTIPATCH_TRIANGULATE))
            RunModelingCommand(kTriangulateCommand, doc_, result_, nullptr);
        if (bc_.GetBool(MULTIPATCH_UNTRIANGULATE))
        {
            BaseContainer settings;
            for (const BoolSetting& setting : kUntriangulateSwitches)
                settings.SetBool(setting.key, setting.value);
            RunModelingCommand(kUntriangulateCommand, doc_, result_, &settings);
        }
    }

    BaseDocument* doc_;
    BaseObject* op_;
    BaseContainer& bc_;
    BaseThread* thread_;
    Bool seamsOn_ = false;
    Bool uvwOn_ = false;
    SeamPatch* children_ = nullptr; // the direct children as the seam stage reads them
    Int32 childCount_ = 0;
    Int32* pointOffsets_ = nullptr;
    Int32* polygonOffsets_ = nullptr;
    Vector* uvws_ = nullptr;
    SeamPointList seams_;
    PolygonObject* result_ = nullptr;
};

} // namespace

PolygonObject* BuildMultiPatchMesh(BaseDocument* doc, BaseObject* op, BaseObject* clone,
                                   BaseThread* thread, Int32& error)
{
    assert(op);
    MeshBuild build(doc, op, thread);
    return build.Run(clone, error);
}
