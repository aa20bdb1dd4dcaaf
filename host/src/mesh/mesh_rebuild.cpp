/*
 * Builds a polygon object's replacement geometry in a separate object, fresh_, and swaps it into
 * op_ in Commit. The allocations happen in ReserveAtMost and Settle, or in Reserve, which runs
 * both, so a failure there leaves op_ untouched. The caller then fills the arrays, may call
 * TakeOwnPoints, and commits. The destructor frees whatever fresh_ and freshUvws_ hold by then.
 */
#include "mesh_rebuild.h"

#include <cassert>

MeshRebuild::~MeshRebuild()
{
    // Between TakeOwnPoints and Commit op_ holds undefined points, so leaving without a Commit
    // would lose its geometry.
    assert(!pointsTaken_);
    BaseTag* tag = freshUvws_;
    BaseTag::Free(tag);
    BaseObject* mesh = fresh_;
    BaseObject::Free(mesh);
}

VariableTag* MeshRebuild::UvwTag() const
{
    return static_cast<VariableTag*>(op_.GetTag(Tuvw));
}

Bool MeshRebuild::Reserve(Int32 pointCount, Int32 polygonCount, UvwRecords uvws)
{
    return ReserveAtMost(pointCount, polygonCount) && Settle(pointCount, polygonCount, uvws);
}

Bool MeshRebuild::ReserveAtMost(Int32 pointCount, Int32 polygonCount)
{
    assert(!fresh_);
    fresh_ = PolygonObject::AllocUncleared(pointCount, polygonCount);
    return fresh_ != nullptr;
}

Bool MeshRebuild::Settle(Int32 pointCount, Int32 polygonCount, UvwRecords uvws)
{
    assert(fresh_ && !freshUvws_);
    assert(pointCount <= fresh_->GetPointCount() && polygonCount <= fresh_->GetPolygonCount());
    // A shrink: the kept elements stay as the command wrote them.
    if ((pointCount != fresh_->GetPointCount() || polygonCount != fresh_->GetPolygonCount()) &&
        !fresh_->ResizeObject(pointCount, polygonCount))
        return false;
    const VariableTag* tag = UvwTag();
    assert(uvws != UvwRecords::kept || !tag || tag->GetDataCount() == polygonCount);
    // Without new records freshUvws_ stays null, which sends Uvws to op_'s own tag and makes
    // Commit leave that tag alone.
    if (!tag || uvws == UvwRecords::kept)
        return true;
    freshUvws_ = uvws == UvwRecords::written ? VariableTag::AllocUncleared(Tuvw, polygonCount)
                                             : VariableTag::Alloc(Tuvw, polygonCount);
    return freshUvws_ != nullptr;
}

void MeshRebuild::TakeOwnPoints()
{
    assert(fresh_ && fresh_->GetPointCount() <= op_.GetPointCount());
    pointsTaken_ = op_.ExchangePointsWith(*fresh_, fresh_->GetPointCount());
}

UVWStruct* MeshRebuild::Uvws()
{
    VariableTag* records = freshUvws_ ? freshUvws_ : UvwTag();
    return records ? static_cast<UVWStruct*>(records->GetDataAddressW()) : nullptr;
}

const UVWStruct* MeshRebuild::OldUvws() const
{
    // With kept records this is the tag Uvws writes to, so a record has to be read here before it
    // is edited.
    const VariableTag* tag = UvwTag();
    return tag ? static_cast<const UVWStruct*>(tag->GetDataAddressR()) : nullptr;
}

Int32 MeshRebuild::OldUvwCount() const
{
    const VariableTag* tag = UvwTag();
    return tag ? tag->GetDataCount() : 0;
}

void MeshRebuild::Commit()
{
    assert(fresh_);
    op_.ExchangeMeshWith(*fresh_);
    pointsTaken_ = false;
    // This is a swap too: freshUvws_ leaves with the old records, and the destructor frees them.
    if (freshUvws_)
        UvwTag()->ExchangeRecordsWith(*freshUvws_);
}
