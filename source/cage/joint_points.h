// Real spline vertices for the joints that lie on segments: the host's point insertion
// (modelling command 116) puts one vertex into the spline at each such joint.
#pragma once

#include "cage/cage_records.h"

#include "host/host.h"

enum : Int32
{
    ID_MODELING_SPLINE_INSERT_POINT = 116,
    // The settings of the point insertion: the segment's point mode and the natural parameter.
    MDATA_SPLINE_INSERT_MODE = 2023,
    MDATA_SPLINE_INSERT_PARAMETER = 2024,
};

// Turns every on-segment record into a vertex record: first an undo step (UNDOTYPE_CHANGE_SMALL)
// for the cage; then, one record at a time from the start of the list, an undo step
// (UNDOTYPE_CHANGE) for the record's spline, the insertion at the record's parameter, the new
// vertex (the first point that changed, or the appended one) placed at the record's position
// (cage space, through the spline's local matrix) and named by the record, and the spline's
// later vertices of other records renumbered. The parameters stay.
// True when no on-segment record is left. False when the command fails, when it does not add
// exactly one point, when the record's spline cannot be measured, or when memory runs out; the
// insertions made before stay, with their undo steps.
// Needs doc and cage not null and every record's spline index inside splines.
Bool InsertJointPoints(BaseDocument* doc, BaseObject* cage, const CageSplineArray& splines,
                       CageJointArray& joints);
