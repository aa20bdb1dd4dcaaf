// The curve custom data type (1009060): a y(x) curve through knots inside an x/y range,
// as used by curve gadgets. Values are stored in containers as GeData.
#pragma once

#include "host/data/gedata.h"

#include <vector>

enum : Int32
{
    CUSTOMDATATYPE_SPLINE = 1009060,
    // Knot interpolation modes.
    CUSTOMSPLINE_KNOT_INTERPOL_BEZIER = 0,
    CUSTOMSPLINE_KNOT_INTERPOL_LINEAR = 1,
    CUSTOMSPLINE_KNOT_INTERPOL_CUBIC = 2,
    // Knot flag: the knot's tangents are kept level ("locked").
    FLAG_KNOT_LOCK = 32,
};

struct CustomSplineKnot
{
    Vector vPos;
    Int32 lFlagsSettings = 0;
    Int32 interpol = CUSTOMSPLINE_KNOT_INTERPOL_BEZIER;
};

class SplineData final : public CustomDataType
{
  public:
    static constexpr Int32 TYPE_ID = CUSTOMDATATYPE_SPLINE;

    // A new empty curve (range 0..1 in both axes), or null when memory is short.
    static SplineData* Alloc();
    static void Free(SplineData*& curve);
    // A GeData holding a new empty curve; nil when memory is short.
    static GeData MakeData();

    Int32 GetTypeId() const override { return TYPE_ID; }
    std::unique_ptr<CustomDataType> Clone() const override;
    bool Equals(const CustomDataType& other) const override;

    void SetRange(Float xmin, Float xmax, Float xsteps, Float ymin, Float ymax, Float ysteps);
    void GetRange(Float* xmin, Float* xmax, Float* xsteps, Float* ymin, Float* ymax,
                  Float* ysteps) const;
    // Removes every knot; the range stays.
    void Reset() { knots_.clear(); }
    // Inserts a knot, keeping the knots sorted by x; answers its index or -1.
    Int32 InsertKnot(Float x, Float y, Int32 flags = 0);
    bool DeleteKnot(Int32 index);
    Int32 GetKnotCount() const { return static_cast<Int32>(knots_.size()); }
    // Knot index, or null outside the knots.
    CustomSplineKnot* GetKnot(Int32 index);
    const CustomSplineKnot* GetKnot(Int32 index) const;
    void SetKnotInterpolation(Int32 index, Int32 interpol);
    // Prepares the curve for evaluation after knots changed; count is the sample count hint
    // (-1: the host's own). The knots are kept as they are.
    void SortKnots(Int32 count = -1);
    // The point of the curve at x: (x, y(x), 0). Outside the knots the curve stays level at
    // the first or last knot; no knots give the middle of the y range.
    Vector GetPoint(Float x) const;

  private:
    Float xmin_ = 0.0, xmax_ = 1.0, xsteps_ = 0.0, ymin_ = 0.0, ymax_ = 1.0, ysteps_ = 0.0;
    std::vector<CustomSplineKnot> knots_;
};
