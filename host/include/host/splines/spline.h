// Spline objects and their arc-length parameterisation.
//
// A spline holds control points (and, for Bezier, left/right tangents per point), one or more
// segments, an interpolation type and a closed flag. GetSplinePoint evaluates the curve at its
// natural parameter t in [0, 1] per segment: t spans the segment's spans evenly (each span
// between two control points gets an equal share of t).
#pragma once

#include "host/scene/object.h"
#include "host/splines/spline_evaluator.h"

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
    // A spline with pointCount zero points of that type (one segment, open), or null.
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
    // that cannot be measured: no points, a zero or non-finite length, or no memory; the
    // data is then empty (length 0, parameters map to themselves).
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

  private:
    SplineLengthData() = default;
    LengthTable* table_ = nullptr; // null when empty
    Float length_ = 0.0;
};
