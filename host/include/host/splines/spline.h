// Spline objects and their arc-length parameterisation.
//
// A spline holds control points (and, for Bezier, left/right tangents per point), one or more
// segments, an interpolation type and a closed flag. GetSplinePoint evaluates the curve at its
// natural parameter t in [0, 1] per segment: t spans the segment's spans evenly (each span
// between two control points gets an equal share of t).
#pragma once

#include "host/scene/object.h"
#include "host/splines/spline_evaluator.h"

class BaseDocument;
class BaseThread;
class LineObject;

enum : Int32
{
    SPLINEOBJECT_TYPE = 1000,   // Int32, a SPLINETYPE
    SPLINEOBJECT_CLOSED = 1002, // Bool
};

struct Tangent
{
    Vector vl; // left handle, relative to its point
    Vector vr; // right handle, relative to its point
};

// A run of consecutive points. A segment is closed when its own flag or the spline's
// closed flag is set.
struct Segment
{
    Int32 cnt = 0;
    Bool closed = false;
};

class SplineObject : public PointObject
{
  public:
    ~SplineObject() override;
    // A spline with pointCount zero points (and zero tangents) of that type, open, with one
    // open segment record of all points when it has any; null when memory is short.
    static SplineObject* Alloc(Int32 pointCount, SPLINETYPE type);

    SPLINETYPE GetInterpolationType() const override;
    void SetInterpolationType(SPLINETYPE type);
    Bool IsClosed() const;
    void SetClosed(Bool closed);

    // Resizes points (and tangents) and segments; segmentCount 0 means one segment of all
    // points. False when memory is short (the spline is then unchanged).
    Bool ResizeObject(Int32 pointCount, Int32 segmentCount);
    const Tangent* GetTangentR() const { return tangents_; }
    Tangent* GetTangentW() { return tangents_; }
    Int32 GetSegmentCount() const { return segmentCount_; }
    const Segment* GetSegmentR() const { return segments_; }
    Segment* GetSegmentW() { return segments_; }

    // The point at natural parameter t (clamped to [0, 1]) of segment, in object space;
    // padr, when given, replaces the control points. A segment without points gives zero.
    Vector GetSplinePoint(Float t, Int32 segment = 0, const Vector* padr = nullptr) const
    {
        if (!padr && EvaluatorMatches(evaluator_, evaluatorDirty_, *this)) [[likely]]
            return evaluator_->Point(t, segment);
        return SplinePointAnew(t, segment, padr);
    }
    // The curve's derivative direction at t (not normalised).
    Vector GetSplineTangent(Float t, Int32 segment = 0) const;

    // The curve as a polyline in object space, at level of detail lod (a finite number > 0;
    // 1.0 is the editor's): every segment in order, each vertex a line point at its natural
    // parameter, and between two vertices as many evenly spaced line points as the span's
    // bend asks for (none for a straight span, one more for every 5 / lod degrees it turns,
    // at most 64). A closed segment's line ends with its first point again, at parameter 1,
    // so that walking the points covers the closing span. A segment of one point is one line
    // point, at parameters 0. Null for another lod, when a segment of two or more points
    // cannot be measured (SplineLengthData::Init fails on it) or when memory is short; the
    // caller frees it (LineObject::Free).
    LineObject* GetLineObject(const BaseDocument* doc, Float lod,
                              BaseThread* thread = nullptr) const;

    Int32 GetInfo() const override;
    Int32 GetTagDataCount(Int32 type) const override;
    SplineObject* GetRealSpline() override { return this; }

  protected:
    SplineObject() : PointObject(Ospline) {}
    Bool CopyObjectTo(BaseObject* dest) const override;
    void ExchangeGeometry(BaseObject& other) override;

  private:
    friend class HostObjectFactory;
    friend class SplineLengthData;
    // Whether ev, built when the data dirty count was builtAt, still describes spline. Point
    // edits, resizes and the type and closed setters all mark the data dirty, with a tick of
    // the clock no other change takes, so the count is all there is to check.
    static Bool EvaluatorMatches(const SplineEvaluator* ev, UInt64 builtAt,
                                 const SplineObject& spline)
    {
        return ev && builtAt == spline.GetDirty(DIRTYFLAGS::DATA);
    }
    // GetSplinePoint with given points, or after building the evaluator of the current ones.
    Vector SplinePointAnew(Float t, Int32 segment, const Vector* padr) const;
    // The evaluator of the current points, rebuilt when the data dirty count moved; it also
    // remembers the last length table measured from them. A copy shares it with the spline
    // it was copied from, until either changes. Null when memory is short.
    // Host internal, and hidden from other libraries, so that evaluations inline the check.
    [[gnu::visibility("hidden")]] SplineEvaluator* Evaluator() const;
    [[gnu::visibility("hidden")]] SplineEvaluator* RebuildEvaluator() const;
    // Gives the spline this one was copied from the evaluator just built, when neither has
    // changed since the copy and that one has none of its own.
    [[gnu::visibility("hidden")]] void ShareWithOrigin() const;

    // Which spline this one was copied from, and the data dirty counts of both just after.
    struct CopyOrigin
    {
        UInt64 serial = 0; // none
        UInt64 sourceDirty = 0;
        UInt64 copyDirty = 0;
    };

    Tangent* tangents_ = nullptr;
    Segment* segments_ = nullptr;
    Int32 segmentCount_ = 0;
    mutable SplineEvaluator* evaluator_ = nullptr;
    mutable UInt64 evaluatorDirty_ = ~UInt64(0);
    mutable CopyOrigin origin_;
};

// Arc-length table of one spline segment, mapping length-proportional ("uniform")
// parameters to natural ones. Measuring a segment whose table its spline (or a copy of the
// same state) remembers shares that table instead of measuring again.
class SplineLengthData
{
  public:
    static SplineLengthData* Alloc();
    static void Free(SplineLengthData*& data);
    ~SplineLengthData();

    // Measures segment of spline, replacing any earlier measurement. False for a segment
    // that cannot be measured: no points, one point, only coincident points, a non-finite
    // length, or no memory; the data is then empty (length 0, parameters map to themselves,
    // GetSegmentLength answers 0).
    Bool Init(const SplineObject* spline, Int32 segment = 0, Int32 flags = 0);
    // The natural parameter at which the curve has covered the fraction t (clamped to
    // [0, 1]) of its length.
    Float UniformToNatural(Float t) const
    {
        if (!(t > 0.0)) // also NaN
            return 0.0;
        if (t >= 1.0)
            return 1.0;
        return table_ ? table_->Natural(t) : t;
    }
    Float NaturalToUniform(Float t) const;
    Float GetLength() const { return length_; }
    // The share of the measured segment's length that lies between its vertices a and b
    // (indices within the segment), as a fraction of the whole: U(b) - U(a), U(j) being the
    // uniform parameter of vertex j. So GetSegmentLength(0, j) is vertex j's uniform
    // parameter: 0 for the first vertex, 1 for the last of an open segment. A closed
    // segment's closing span, from its last vertex back to the first, is part of the length:
    // its last vertex lies below 1, and vertex count (the first again, at the end) at 1.
    // Indices below 0 count as 0, beyond the end as the end.
    Float GetSegmentLength(Int32 a, Int32 b) const { return VertexUniform(b) - VertexUniform(a); }

  private:
    SplineLengthData() = default;
    // U(j): the uniform parameter of vertex j, at the natural parameter j / spans.
    Float VertexUniform(Int32 j) const;

    LengthTable* table_ = nullptr; // null when empty
    Float length_ = 0.0;
    Int32 spans_ = 0; // of the measured segment; 0 when empty
};
