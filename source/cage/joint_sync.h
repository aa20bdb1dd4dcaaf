// Keeping the joined splines of a cage together: moving one joint, and letting every joint of
// an edited spline follow it. The joint list must be sorted by id, so that the records of one
// joint stand together, and every record's spline index must lie in splines.
#pragma once

#include "cage/cage_records.h"

#include "host/host.h"

// Moves joint id to the global position g: every vertex record of it whose vertex its spline
// still has gets the position inverseCage * g, its vertex goes to g and the spline gets
// message 5 (on-segment records stay as they are); with synchronise, SyncSpline follows for
// that spline, its answer unused.
void MoveJoint(const CageSplineArray& splines, CageJointArray& joints, Int32 id, const Vector& g,
               const Matrix& inverseCage, Bool synchronise);

// Lets every joint that the spline b takes part in follow b's current shape: for each such
// joint, handled once from its first record of b, the new position is b's vertex (a vertex
// record) or b's point at the record's parameter (an on-segment record); the other splines'
// vertices of the joint move there (their parameters re-read), and where the joint lies on a
// segment of another spline while b holds a vertex there, the parameter on that spline is
// re-found from the old one (ClosestSplineParam) and b's vertex is pulled onto it. Every
// record of the joint gets the position, in cage space (inverseCage: the inverse of the
// cage's global matrix). The parameters of b's own records stay.
// True when b is null or no record's spline. False when a record names a vertex its spline
// no longer has, when a parameter is to be evaluated on a spline whose segment 0 cannot be
// measured, or when memory runs out; the moves made until then stay.
Bool SyncSpline(const CageSplineArray& splines, CageJointArray& joints, const Matrix& inverseCage,
                BaseObject* b);
