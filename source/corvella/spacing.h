// Where the points of a border row lie between the border's start and end.
#pragma once

#include "host/host.h"

enum : Int32
{
    // The most intervals a spacing curve applies to; more are spaced evenly.
    SPACING_MAX_CURVE_INTERVALS = 500,
};

// The curve that redistributes a border's points, and whether it is read from its end
// backwards. No curve: even spacing.
struct SpacingCurve
{
    const SplineData* curve = nullptr; // not owned
    Bool mirrored = false;
};

// Fills values[0..n] (the caller gives n + 1 doubles) with parameters from 0 to 1: even
// spacing, redistributed by the curve when there is one and n <= 500. n must be at least 1.
void BuildSpacing(const SpacingCurve& spacing, Int32 n, Float* values);

// The same with the curve the container stores under curveId (1055 to 1058; see
// ReadSpacingCurve), or even spacing without a container.
void BuildSpacing(const BaseContainer* bc, Int32 curveId, Int32 n, Float* values);
