// Small polygon objects for the modelling command tests, and reading them back.
#pragma once

#include "host_ptrs.h"

#include "host/mesh/modeling.h"

#include <random>
#include <vector>

struct MeshData
{
    std::vector<Vector> points;
    std::vector<CPolygon> polygons;
};

// A flat grid of columns x rows unit quads in z = 0, facing +z: point i + (columns + 1) * j
// lies at (i, j), quad i + columns * j has its corner a there and runs counter-clockwise.
MeshData QuadGrid(Int32 columns, Int32 rows);

// QuadGrid (at least 3 x 2) made hard for the mesh routines: its polygons shuffled by random
// and their corners turned, every fourth cut into two triangles, some turned over, one
// squeezed to two points; a flap on the inner edge from point columns + 2 to columns + 3
// (three polygons on it), a polygon running along one edge of its own twice, and an unused
// point.
MeshData ScrambledQuadGrid(Int32 columns, Int32 rows, std::mt19937& random);

// A polygon object of mesh; with uvw, a UVW tag whose record i holds (i, k, 0) at corner k.
MeshPtr MakeMesh(const MeshData& mesh, Bool uvw = true);

std::vector<Vector> Points(const PolygonObject& op);
std::vector<CPolygon> Polygons(const PolygonObject& op);
// Record i of op's UVW tag, which must exist.
UVWStruct Uvw(const PolygonObject& op, Int32 i);
// Expects the two records equal corner by corner.
void ExpectSameUvw(const UVWStruct& actual, const UVWStruct& expected);
// The record MakeMesh writes for polygon i with the corners' records taken from slots.
UVWStruct MadeUvw(Float polygon, const std::vector<Float>& slots);

// Runs command on op with settings (null: none) in mode.
Bool RunCommand(Int32 command, PolygonObject* op, BaseContainer* settings,
                MODELINGCOMMANDMODE mode = MODELINGCOMMANDMODE::ALL);

// Makes each allocation of run(op) fail in turn, from the first until run succeeds: every
// failure must answer false, leave op's points, polygons and UVW records as they were and
// leave nothing allocated. Answers how many allocations the successful run made.
Int64 ExpectFailuresLeaveTheMeshAsItWas(PolygonObject* op, Bool (*run)(PolygonObject*));
