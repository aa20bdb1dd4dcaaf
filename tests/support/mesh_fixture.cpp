/*
 * Builds small meshes as plain arrays, turns them into polygon objects and reads those back as
 * copies for comparison. The scrambled grid starts from the plain one, and the UV records that
 * MakeMesh writes come from MadeUvw, so a test can compute what any corner should hold. The
 * failure loop at the end relies on both: it snapshots an object, runs a command with one
 * allocation failing at a time, and compares the object with the snapshot and with MadeUvw.
 */
#include "mesh_fixture.h"

#include "host/memory/memory.h"

#include <gtest/gtest.h>

#include <algorithm>

MeshData QuadGrid(Int32 columns, Int32 rows)
{
    MeshData mesh;
    for (Int32 j = 0; j <= rows; ++j)
        for (Int32 i = 0; i <= columns; ++i)
            mesh.points.push_back(Vector(i, j, 0));
    // Points per row, one more than the quads. In a 3 x 2 grid w is 4, so the quad at i = 1, j = 1
    // gets the points 5, 6, 10, 9.
    const Int32 w = columns + 1;
    for (Int32 j = 0; j < rows; ++j)
        for (Int32 i = 0; i < columns; ++i)
            mesh.polygons.push_back(
                CPolygon(i + w * j, i + 1 + w * j, i + 1 + w * (j + 1), i + w * (j + 1)));
    return mesh;
}

MeshData ScrambledQuadGrid(Int32 columns, Int32 rows, std::mt19937& random)
{
    EXPECT_TRUE(columns >= 3 && rows >= 2);
    MeshData mesh = QuadGrid(columns, rows);
    std::vector<CPolygon> polygons;
    for (size_t i = 0; i < mesh.polygons.size(); ++i)
    {
        const CPolygon& q = mesh.polygons[i];
        // Quads 1, 5, 9 and so on are cut along the diagonal a-c; both halves keep the winding of
        // the quad.
        if (i % 4 == 1)
        {
            polygons.push_back(CPolygon(q.a, q.b, q.c));
            polygons.push_back(CPolygon(q.a, q.c, q.d));
            continue;
        }
        const Int32 c[] = {q.a, q.b, q.c, q.d};
        const size_t turn = i % 3;
        // A step of 3 is one step back modulo 4. Quad 3 has turn 0 and step 3 and becomes a, d, c,
        // b, while quad 2 has turn 2 and step 1 and becomes c, d, a, b.
        const size_t step = i % 7 == 3 ? 3 : 1; // turned over
        polygons.push_back(CPolygon(c[turn], c[(turn + step) % 4], c[(turn + 2 * step) % 4],
                                    c[(turn + 3 * step) % 4]));
    }
    // Entry 7 is the second half of quad 5, because quads 1 and 5 each add an entry. The smallest
    // grid allowed, 3 x 2, yields exactly 8 entries. This must come before the shuffle, which
    // makes the indices meaningless.
    polygons[7].b = polygons[7].a;
    const Int32 extra = static_cast<Int32>(mesh.points.size());
    const Int32 edge = columns + 2;
    mesh.points.push_back(Vector(1.5, 1.5, 1));
    mesh.points.push_back(Vector(-1, -1, 1));
    mesh.points.push_back(Vector(-2, -1, 1));
    mesh.points.push_back(Vector(9, 9, 9)); // used by nothing
    polygons.push_back(CPolygon(edge, edge + 1, extra));
    polygons.push_back(CPolygon(extra + 1, extra + 2, extra + 1, extra + 2));
    std::shuffle(polygons.begin(), polygons.end(), random);
    mesh.polygons = polygons;
    return mesh;
}

MeshPtr MakeMesh(const MeshData& mesh, Bool uvw)
{
    MeshPtr op(PolygonObject::Alloc(static_cast<Int32>(mesh.points.size()),
                                    static_cast<Int32>(mesh.polygons.size())));
    for (size_t i = 0; i < mesh.points.size(); ++i)
        op->GetPointW()[i] = mesh.points[i];
    for (size_t i = 0; i < mesh.polygons.size(); ++i)
        op->GetPolygonW()[i] = mesh.polygons[i];
    if (uvw)
    {
        VariableTag* tag = op->MakeVariableTag(Tuvw, op->GetPolygonCount());
        for (Int32 i = 0; i < op->GetPolygonCount(); ++i)
            UVWTag::Set(tag->GetDataAddressW(), i, MadeUvw(i, {0, 1, 2, 3}));
    }
    return op;
}

std::vector<Vector> Points(const PolygonObject& op)
{
    // A copy, so a snapshot keeps its values when op changes afterwards.
    return {op.GetPointR(), op.GetPointR() + op.GetPointCount()};
}

std::vector<CPolygon> Polygons(const PolygonObject& op)
{
    return {op.GetPolygonR(), op.GetPolygonR() + op.GetPolygonCount()};
}

UVWStruct Uvw(const PolygonObject& op, Int32 i)
{
    UVWStruct s;
    UVWTag::Get(static_cast<const VariableTag*>(op.GetTag(Tuvw))->GetDataAddressR(), i, s);
    return s;
}

void ExpectSameUvw(const UVWStruct& actual, const UVWStruct& expected)
{
    EXPECT_EQ(actual.a, expected.a);
    EXPECT_EQ(actual.b, expected.b);
    EXPECT_EQ(actual.c, expected.c);
    EXPECT_EQ(actual.d, expected.d);
}

// Slots needs at least four values. MadeUvw(5, {1, 2, 3, 0}) gives corner a the record (5, 1, 0),
// which MakeMesh had put at corner b.
UVWStruct MadeUvw(Float polygon, const std::vector<Float>& slots)
{
    return UVWStruct(Vector(polygon, slots[0], 0), Vector(polygon, slots[1], 0),
                     Vector(polygon, slots[2], 0), Vector(polygon, slots[3], 0));
}

Bool RunCommand(Int32 command, PolygonObject* op, BaseContainer* settings, MODELINGCOMMANDMODE mode)
{
    ModelingCommandData cd;
    cd.op = op;
    cd.bc = settings;
    cd.mode = mode;
    return SendModelingCommand(command, cd);
}

// The UV comparison expects the records MakeMesh writes, so op must come from there or have no UVW
// tag. The loop ends only when run succeeds, and op then keeps the result of that run.
Int64 ExpectFailuresLeaveTheMeshAsItWas(PolygonObject* op, Bool (*run)(PolygonObject*))
{
    const std::vector<Vector> points = Points(*op);
    const std::vector<CPolygon> polygons = Polygons(*op);
    const Int64 liveAtStart = HostLiveBlocks();
    Int64 failing = 1;
    for (;; ++failing)
    {
        SCOPED_TRACE(failing);
        HostFailAllocationAt(failing);
        const Bool done = run(op);
        // Switched off before the checks, so that their own work cannot meet the planned failure.
        HostFailAllocationAt(0);
        if (done)
            break;
        EXPECT_EQ(Points(*op), points);
        EXPECT_EQ(Polygons(*op), polygons);
        for (Int32 i = 0; op->GetTag(Tuvw) && i < op->GetPolygonCount(); ++i)
            EXPECT_EQ(Uvw(*op, i).b, MadeUvw(i, {0, 1, 2, 3}).b);
        EXPECT_EQ(HostLiveBlocks(), liveAtStart);
    }
    // The first run to succeed is the one whose planned failure lay past its last allocation:
    // success at 4 means 3 allocations.
    return failing - 1;
}
