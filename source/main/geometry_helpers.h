// Geometry and command helpers several objects share: a tolerant vector comparison, the
// rescaling of a curve parameter to new value ranges, and the host's modeling commands.
#pragma once

#include "host/host.h"

enum : Int32
{
    ID_MODELING_BEVEL_TOOL = 431000015,
    // The bevel offset the caller of RunBevelCommand puts into the settings.
    BEVEL_OFFSET_INPUT = 2041,
};

// Whether every coordinate of a and b differs by at most eps; false when a difference is NaN.
Bool VectorEqual(const Vector& a, const Vector& b, Float eps);

// Rebuilds the curve (custom type 1009060) under id in bc, whose knots lie in the unit square,
// over x from xMin to xMax and y from yMin to yMax with those steps: its first 50 knots,
// re-mapped into the new ranges, with the knot flag lock on the first and the last, every knot
// with the given interpolation. A curve whose y range already reaches below 0 or above 1 was
// rebuilt before and is left as it is (true). False when id holds no curve, a knot cannot be
// read or the new curve cannot be made; the old curve then stays.
Bool RescaleSplineParameter(BaseContainer& bc, Int32 id, Float xMin, Float xMax, Float xSteps,
                            Float yMin, Float yMax, Float ySteps, Int32 interpolation);

// Runs the host's modeling command on op in doc with the given settings (or none) and mode.
// Answers the command's result.
Bool RunModelingCommand(Int32 command, BaseDocument* doc, BaseObject* op, BaseContainer* settings,
                        MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::ALL);

// Runs the host's bevel command on cd, whose caller filled the document, the object, the mode
// and the settings container (the offset in BEVEL_OFFSET_INPUT). Adds the bevel tool's fixed
// settings, runs the command and frees its result array whatever the result. Answers the
// command's result; false without a settings container.
Bool RunBevelCommand(ModelingCommandData& cd);
