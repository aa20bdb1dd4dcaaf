// Line objects: a spline turned into a polyline (SplineObject::GetLineObject), with one
// parameter record per line point.
#pragma once

#include "host/scene/object.h"

enum : Int32
{
    Oline = 5137,
};

class LineObject : public PointObject
{
  public:
    ~LineObject() override;
    // A line object of pointCount zero points, each with a zero parameter record, and
    // segmentCount segment records (0: one segment of all points); null when memory is short
    // or a count is negative.
    static LineObject* Alloc(Int32 pointCount, Int32 segmentCount);
    static void Free(LineObject*& line);

    // The parameter records (the data of its tag Tline), one per point.
    const LineParameter* GetParameterR() const
    {
        return static_cast<const LineParameter*>(GetTagDataR(Tline));
    }
    LineParameter* GetParameterW() { return static_cast<LineParameter*>(GetTagDataW(Tline)); }
    // The points per segment, in order; none when all points are one segment.
    Int32 GetSegmentCount() const { return segmentCount_; }
    const Int32* GetSegmentR() const { return segments_; }
    Int32* GetSegmentW() { return segments_; }

  protected:
    LineObject() : PointObject(Oline) {}

  private:
    Int32* segments_ = nullptr;
    Int32 segmentCount_ = 0;
};
