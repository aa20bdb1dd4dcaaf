// A polygon object's new geometry, prepared aside and put in place at once: a modelling
// command that runs out of memory half way leaves the object as it was.
#pragma once

#include "host/scene/object.h"

class MeshRebuild
{
  public:
    // New geometry for op: its UVW tag (the first, when it has one) gets one record per
    // polygon, prepared along with the points, polygons and selections.
    explicit MeshRebuild(PolygonObject& op) : op_(op) {}
    ~MeshRebuild();
    MeshRebuild(const MeshRebuild&) = delete;
    MeshRebuild& operator=(const MeshRebuild&) = delete;

    // What becomes of op's UVW records: new ones, zero; op's own, kept where they are (for a
    // change that keeps every polygon at its index), which Uvws answers to be edited in place;
    // new ones the command writes every one of, left undefined until it does.
    enum class UvwRecords
    {
        zero,
        kept,
        written,
    };

    // Room for the new counts: points and polygons undefined (the command writes every one),
    // UVW records as asked. False when memory is short.
    Bool Reserve(Int32 pointCount, Int32 polygonCount, UvwRecords uvws = UvwRecords::zero);

    // Reserve in two steps, for a command that knows its counts only once it has written its
    // polygons: room for at most the counts, without UVW records; then the final counts (no
    // higher), with the records as Reserve gives them. False when memory is short.
    Bool ReserveAtMost(Int32 pointCount, Int32 polygonCount);
    Bool Settle(Int32 pointCount, Int32 polygonCount, UvwRecords uvws = UvwRecords::zero);

    // After Settle: the new geometry takes op's own point array when it keeps the settled
    // count in place, so that Points answers op's points, for a command that moves each kept
    // point to an index at or below its old one (most stay where they are). Otherwise Points
    // stays the array to fill. Nothing may read op's points afterwards, and Commit must follow
    // with nothing between that can fail: until then op holds undefined points.
    void TakeOwnPoints();

    // The arrays to fill (after Reserve). Uvws is null when op has no UVW tag.
    Vector* Points() { return fresh_->GetPointW(); }
    CPolygon* Polygons() { return fresh_->GetPolygonW(); }
    UVWStruct* Uvws();
    // The new selections, empty after Reserve.
    BaseSelect* PointSelection() { return fresh_->GetPointS(); }
    BaseSelect* PolygonSelection() { return fresh_->GetPolygonS(); }
    BaseSelect* EdgeSelection() { return fresh_->GetEdgeS(); }

    // op's UVW records before the change, with their count (null and 0 without a tag).
    const UVWStruct* OldUvws() const;
    Int32 OldUvwCount() const;

    // Gives op the prepared geometry and records; allocates nothing.
    void Commit();

  private:
    VariableTag* UvwTag() const;

    PolygonObject& op_;
    PolygonObject* fresh_ = nullptr;
    VariableTag* freshUvws_ = nullptr;
    Bool pointsTaken_ = false; // op holds fresh_'s points until Commit
};
