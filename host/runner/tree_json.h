// The document's object tree as JSON, for --tree.
#pragma once

#include "json_values.h"

#include "host/scene/document.h"

// The top-level objects of doc in order, each {"name", "type" (id), "active", "enabled" (the
// generator switch), "ml", "mg" (matrices as {"off", "v1", "v2", "v3"}), "tags" (their type
// ids in order), "children"}; splines add "points", "closed" and "interpolation" (linear,
// cubic, akima, bspline, bezier), polygon objects their "points" and "polygons" counts and
// their "point_selection", "edge_selection" and "polygon_selection" (the selected elements in
// rising order), and a generator with a cache its "cache", shown the same way (its global
// matrix that of the generator times its own).
Json TreeToJson(const BaseDocument& doc);
