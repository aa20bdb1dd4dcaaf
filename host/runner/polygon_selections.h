// A polygon object's point, edge and polygon selections as scene files, saved documents and
// --tree give them: the members "point_selection", "edge_selection" (edge 4 x polygon + side)
// and "polygon_selection", each an array of element indices.
#pragma once

#include "json_values.h"

#include "host/scene/object.h"

// The three member names, in the order they are written.
inline constexpr const char* kPolygonSelectionKeys[] = {"point_selection", "edge_selection",
                                                        "polygon_selection"};

// Selects in poly the elements of those members entry has, in any order (a repeat selects
// once). poly holds its points and polygons already: each index must name one of them (an
// edge one below 4 x the polygon count), else false with the element's place.
bool ReadPolygonSelections(const Json& entry, const JsonPath& at, PolygonObject& poly,
                           SceneError& error);

// Adds the three members to out, each the selected elements in rising order; with
// nonEmptyOnly, only those that select something.
void WritePolygonSelections(const PolygonObject& poly, bool nonEmptyOnly, Json& out);
