// Where the points of a border row lie between the border's start and end.
#pragma once

#include "host/host.h"

enum : Int32
{
    // The most intervals a spacing curve applies to; more are spaced evenly.
    SPACING_MAX_CURVE_INTERVALS = 500,
};

// Fills values[0..n] (the caller gives n + 1 doubles) with parameters from 0 to 1: even
// spacing, redistributed by the container's spacing curve curveId (1055 to 1058) when there
// is one and n <= 500. With paired spacing on, 1057 and 1058 use 1055 and 1056 mirrored.
// n must be at least 1.
void BuildSpacing(const BaseContainer* bc, Int32 curveId, Int32 n, Float* values);
