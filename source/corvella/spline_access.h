// Reaching the spline behind a border or cut child, and sampling a spline at a wrapped
// parameter.
#pragma once

#include "host/host.h"

// The object a Null or Instance child op (not null) stands for: a Null its first child, then
// an Instance its link (one level of each, in that order; both need a document). Null when a
// step fails.
BaseObject* ResolveLinkedObject(const BaseDocument* doc, BaseObject* op);

// The object a border child stands for: a Null stands for its first child, then an Instance
// for its link (one level of each, in that order; both need a document). The result must be
// spline-capable (info 0x80). real true answers its spline form (may be null); real false
// answers the object itself when it has at least one point. Null on any failure.
BaseObject* GetSplineFromLink(const BaseDocument* doc, BaseObject* op, Bool real);

// t wrapped into [0, 1] (exactly 0 and 1 stay; floor based, so huge values end); a
// non-finite t counts as 0.
Float WrapUnitParameter(Float t);

// The point of spline (not null) at parameter t of segment, in the spline's object space: t is
// wrapped into [0, 1], mapped from uniform to natural through length when given, then evaluated.
// Writes and answers point.
Vector& GetSplinePointWrapped(Vector& point, const SplineObject* spline,
                              const SplineLengthData* length, Float t, Int32 segment);

// The same point of segment 0 in global space, through mg (the spline's global matrix).
Vector GlobalSplinePoint(const SplineObject* spline, const SplineLengthData* length,
                         const Matrix& mg, Float t);
