#include "multipatch/cap_extrusion.h"

#include "multipatch/cap_profile.h"
#include "multipatch/extrude_settings.h"
#include "multipatch/mesh_cleanup.h"

#include <cassert>
#include <limits>

namespace
{

constexpr Float kShallowDepth = 0.0001;  // mode 0 extrudes only a deeper cap
constexpr Float kMergeTolerance = 0.001; // joins the copies to the originals again

// The offsets of the extrusions of a cap mode, in order; answers their count.
Int32 ExtrusionOffsets(Float* offsets, Int32 mode, Float s, Float d)
{
    if (mode == 0)
    {
        offsets[0] = -d;
        return 1;
    }
    Int32 count = 0;
    offsets[count++] = -s;
    if (d > 0.0)
        offsets[count++] = -d;
    if (mode == 2)
        offsets[count++] = -s;
    return count;
}

// One run of the step on op; the saved edge states are freed on every path.
class CapExtrusion
{
  public:
    CapExtrusion(BaseDocument* doc, PolygonObject* op, const BaseContainer& bc,
                 const BorderEdge* records, Int32 n)
        : op_(op), records_(records), n_(n), cap_(ReadCapParameters(bc))
    {
        command_.doc = doc;
        command_.op = op;
        command_.bc = &settings_;
        command_.mode = MODELINGCOMMANDMODE::ALL;
        command_.flags = MODELINGCOMMANDFLAGS_NONE;
    }
    ~CapExtrusion() { DeleteMem(edges_); }
    CapExtrusion(const CapExtrusion&) = delete;
    CapExtrusion& operator=(const CapExtrusion&) = delete;

    Bool Run()
    {
        if (cap_.mode < 0 || cap_.mode > 2 || (cap_.mode == 0 && cap_.depth < kShallowDepth))
            return true;
        pc_ = op_->GetPointCount();
        vc_ = op_->GetPolygonCount();
        constexpr Int64 limit = std::numeric_limits<Int32>::max();
        if (4 * static_cast<Int64>(vc_) > limit || 2 * static_cast<Int64>(pc_) > limit)
            return false;
        edges_ = op_->GetEdgeS()->ToArray(4 * vc_);
        if (!edges_)
            return false;
        if (!op_->ResizeObject(2 * pc_, 2 * vc_))
            return false;
        LayCopies();
        if (!ExtrudeCopies() || !Reverse())
            return Undo();
        OptimizeMesh(command_.doc, op_, kMergeTolerance, true, false);
        op_->GetPolygonS()->DeselectAll();
        op_->GetEdgeS()->FromArray(edges_, 4 * vc_);
        DeleteMem(edges_);
        OpenUnfilledHoles();
        return true;
    }

  private:
    // Copies of every point and polygon, the copied polygons selected, with their UVWs.
    void LayCopies()
    {
        Vector* points = op_->GetPointW();
        CPolygon* polygons = op_->GetPolygonW();
        std::copy(points, points + pc_, points + pc_);
        BaseSelect* selection = op_->GetPolygonS();
        selection->DeselectAll();
        for (Int32 i = 0; i < vc_; ++i)
        {
            const CPolygon& p = polygons[i];
            polygons[vc_ + i] = CPolygon(p.a + pc_, p.b + pc_, p.c + pc_, p.d + pc_);
            selection->Select(vc_ + i);
        }
        auto* tag = static_cast<VariableTag*>(op_->GetTag(Tuvw));
        if (!tag)
            return;
        assert(tag->GetDataCount() >= 2 * vc_);
        UVWHandle uvws = tag->GetDataAddressW();
        for (Int32 i = 0; i < vc_; ++i)
        {
            UVWStruct uv;
            UVWTag::Get(uvws, i, uv);
            UVWTag::Set(uvws, vc_ + i, uv);
        }
    }

    Bool ExtrudeCopies()
    {
        command_.mode = MODELINGCOMMANDMODE::POLYGONSELECTION;
        WriteExtrudeSettings(settings_, false);
        Float offsets[3];
        const Int32 count = ExtrusionOffsets(offsets, cap_.mode, cap_.size, cap_.depth);
        for (Int32 k = 0; k < count; ++k)
        {
            settings_.SetFloat(MDATA_EXTRUDE_OFFSET, offsets[k]);
            if (!SendModelingCommand(MCOMMAND_EXTRUDE, command_))
                return false;
        }
        return true;
    }

    // Command 217 on the copies and everything the extrusions made.
    Bool Reverse()
    {
        BaseSelect* selection = op_->GetPolygonS();
        for (Int32 i = vc_; i < op_->GetPolygonCount(); ++i)
            selection->Select(i);
        return SendModelingCommand(MCOMMAND_REVERSENORMALS, command_);
    }

    // A failed extrusion or reverse: op back to what it was, and false.
    Bool Undo()
    {
        op_->GetPolygonS()->DeselectAll();
        if (op_->ResizeObject(pc_, vc_))
            op_->GetEdgeS()->FromArray(edges_, 4 * vc_);
        return false;
    }

    // Deletes the walls along the holes that were not filled, so that they stay open.
    void OpenUnfilledHoles()
    {
        Neighbor neighbours;
        if (!neighbours.Init(op_->GetPointCount(), op_->GetPolygonR(), op_->GetPolygonCount(),
                             nullptr))
            return;
        if (!SelectOpeningWalls(neighbours))
            return;
        SelectAlongTheWalls(neighbours);
        SendModelingCommand(MCOMMAND_DELETE, command_);
        OptimizeMesh(command_.doc, op_, 0.0, false, true);
    }

    // The extrusion polygons across the unfilled border sides, with the layers beside them in
    // modes 1 and 2; answers whether it selected any.
    Bool SelectOpeningWalls(Neighbor& neighbours)
    {
        const Int64 walls = 2 * static_cast<Int64>(vc_);
        BaseSelect* selection = op_->GetPolygonS();
        Bool any = false;
        for (Int32 r = 0; r < n_; ++r)
        {
            const BorderEdge& e = records_[r];
            const PolyInfo* info = e.valid ? nullptr : neighbours.GetPolyInfo(e.polygon);
            if (!info || info->face[e.side] < walls)
                continue;
            const Int32 f = info->face[e.side];
            selection->Select(f);
            any = true;
            if (cap_.mode == 0)
                continue;
            const PolyInfo& wall = *neighbours.GetPolyInfo(f);
            for (const Int32 k : {0, 2})
                if (wall.face[k] >= walls)
                    selection->Select(wall.face[k]);
        }
        return any;
    }

    // Runs the selection on along the walls in rising index order, across their side 3.
    void SelectAlongTheWalls(Neighbor& neighbours)
    {
        BaseSelect* selection = op_->GetPolygonS();
        for (Int32 i = 2 * vc_; i < op_->GetPolygonCount(); ++i)
        {
            const Int32 f = neighbours.GetPolyInfo(i)->face[3];
            if (f >= 0 && selection->IsSelected(f))
                selection->Select(i);
        }
    }

    PolygonObject* op_;
    const BorderEdge* records_;
    Int32 n_;
    const CapParameters cap_;
    BaseContainer settings_;
    ModelingCommandData command_;
    Int32 pc_ = 0;
    Int32 vc_ = 0;
    UChar* edges_ = nullptr;
};

} // namespace

Bool ExtrudeHoleCaps(BaseDocument* doc, PolygonObject* op, const BaseContainer& bc,
                     const BorderEdge* records, Int32 n)
{
    assert(op && n >= 0 && (records || n == 0));
    return CapExtrusion(doc, op, bc, records, n).Run();
}
