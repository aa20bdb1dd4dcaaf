// The spline helper: a spline's curve measured by arc length, in global or object space, with
// the normal that points out of the region the curve encloses.
#pragma once

#include "host/splines/spline.h"

enum : Int32
{
    // The helper's points and normals are in global space: the spline's global matrix
    // (GetMg) is applied. A spline inside a document thus gives world positions; a spline
    // outside any tree (a generator's cache, a copy) has only its own matrix applied, so that
    // its points stay in the space of the object it stands for. So a caller that puts a
    // resolved spline's output through the link's matrix is right when the resolved spline
    // is the link or lies outside the tree, and applies the link's matrix a second time when
    // the spline is a document child of the link (a Null's first child), unless the link's
    // global matrix is the identity.
    SPLINEHELPFLAGS_GLOBALSPACE = 2,
    // A closed segment's parameter 1 is its start again. The helper always behaves so; the
    // flag is accepted for the callers that name it.
    SPLINEHELPFLAGS_CONTINUECURVE = 8,
};

class SplineHelp
{
  public:
    // A helper without a spline, or null when memory is short.
    static SplineHelp* Alloc();
    static void Free(SplineHelp*& help);
    ~SplineHelp();

    // Measures every segment of spline and remembers its matrix (the global one with
    // SPLINEHELPFLAGS_GLOBALSPACE, else the identity) for the queries below; the spline must
    // stay as it is while they are asked. Replaces any earlier spline. False,
    // leaving the helper without a spline, for no spline, a spline without points, a segment 0
    // that cannot be measured (SplineLengthData::Init fails), a matrix or curve that is not
    // finite, or when memory is short.
    Bool InitSplineWith(const SplineObject* spline, Int32 flags);

    // The point of the curve of segment at t, where t from 0 to 1 runs once along the
    // segment by arc length (t clamped to [0, 1]; NaN counts as 0; 1 on a closed segment is
    // its start). Only the form the callers use is known: realOffset and smooth false
    // (asserted). Zero without a spline or for no such segment.
    Vector GetPosition(Float t, Int32 segment, Bool realOffset, Bool smooth) const;

    // The side normal at the same point: unit, perpendicular to the curve's direction there,
    // in the segment's plane, pointing out of the region the segment encloses (its closing
    // span included) whichever way it runs, i.e. direction x plane normal, the plane normal
    // being the segment's area vector (so it follows the winding). Zero where the curve has
    // no direction, for a segment that encloses no area, without a spline or for no such
    // segment. Same arguments as GetPosition.
    Vector GetSideNormal(Float t, Int32 segment, Bool realOffset, Bool smooth) const;

  private:
    SplineHelp() = default;
    struct Measured;
    void Clear();
    // The measured segment of a query, or null for none.
    const Measured* Find(Int32 segment, Bool realOffset, Bool smooth) const;

    const SplineObject* spline_ = nullptr;
    Matrix matrix_;
    Measured* segments_ = nullptr; // one per segment
    Int32 segmentCount_ = 0;
};
