/*
 * Sets up a document with one MultiPatch, fills it with patches, splines and polygon strips, and
 * works out the merged mesh a test can compare against. Every patch shape goes through AddPatch,
 * which appends the borders in the order given. The merge reads the caches of the patches, so
 * Evaluate has to run after the scene is built or changed and before MergeChildren.
 */
#include "multipatch_scene.h"

#include "spline_through.h"

#include "corvella/corvella_ids.h"
#include "main/plugin_ids.h"

#include <algorithm>
#include <tuple>

MultiPatchSceneTest::MultiPatchSceneTest()
{
    // The plugin member is constructed before this body runs, so its object types can be allocated
    // here. Members are destroyed in reverse order, so doc goes before the plugin.
    multipatch = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
    doc.InsertObject(multipatch, nullptr, nullptr);
}

MultiPatchSceneTest::~MultiPatchSceneTest()
{
    HostClearConsole();
}

BaseObject* MultiPatchSceneTest::AddPatch(const std::vector<BorderPoints>& borders, Int32 u,
                                          Int32 v)
{
    BaseObject* patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    // Passing the current last child as predecessor appends the patch, so children keep the order
    // of the calls, which the merge follows.
    doc.InsertObject(patch, multipatch, multipatch->GetDownLast());
    BaseContainer& bc = *patch->GetDataInstance();
    bc.SetInt32(PATCH_SUBDIV_U, u);
    bc.SetInt32(PATCH_SUBDIV_V, v);
    for (const BorderPoints& points : borders)
    {
        SplineObject* spline = AllocSplineThrough(points);
        // Sent once the points are in place, so that the spline brings its derived data up to date
        // with them.
        spline->Message(MSG_UPDATE);
        doc.InsertObject(spline, patch, patch->GetDownLast());
    }
    return patch;
}

BaseObject* MultiPatchSceneTest::AddRectangle(Float x0, Float y0, Float x1, Float y1, Int32 u,
                                              Int32 v)
{
    // The corners run a, b, c, d around the rectangle: (0, 0) to (100, 100) gives the same four
    // borders as AddLeftSquare.
    const Vector a(x0, y0, 0), b(x1, y0, 0), c(x1, y1, 0), d(x0, y1, 0);
    return AddPatch({{a, b}, {b, c}, {c, d}, {d, a}}, u, v);
}

BaseObject* MultiPatchSceneTest::AddLeftSquare(Int32 u, Int32 v)
{
    return AddPatch({{kP00, kP10}, {kP10, kP11}, {kP11, kP01}, {kP01, kP00}}, u, v);
}

BaseObject* MultiPatchSceneTest::AddRightSquare(Int32 u, Int32 v)
{
    // The last border runs up from kP10 to kP11, against the loop of the other three, so that it
    // matches the left square's border point for point.
    return AddPatch({{kP10, kP20}, {kP20, kP21}, {kP21, kP11}, {kP10, kP11}}, u, v);
}

BaseObject* MultiPatchSceneTest::AddLeftTriangle(Int32 n)
{
    return AddPatch({{kP00, kP10}, {kP10, kP11}, {kP11, kP00}}, n, n);
}

BaseObject* MultiPatchSceneTest::AddRightTriangle(Int32 n)
{
    // As in the right square, the last border runs against the loop to match the one shared with
    // the left triangle.
    return AddPatch({{kP10, kP20}, {kP20, kP11}, {kP10, kP11}}, n, n);
}

SplineObject* MultiPatchSceneTest::AddSpline(const BorderPoints& points)
{
    SplineObject* spline = AllocSplineThrough(points);
    spline->Message(MSG_UPDATE);
    doc.InsertObject(spline, nullptr, nullptr);
    return spline;
}

PolygonObject* MultiPatchSceneTest::AddStrip(Int32 count)
{
    // Each of the count + 1 columns has two points, the even index at y = -10 and the odd one at y
    // = -11. Quad 1 therefore has the points 2, 4, 5, 3 and shares 2 and 3 with quad 0.
    PolygonObject* strip = PolygonObject::Alloc(2 * (count + 1), count);
    Vector* points = strip->GetPointW();
    for (Int32 i = 0; i <= count; ++i)
    {
        points[2 * i] = Vector(i, -10, 0);
        points[2 * i + 1] = Vector(i, -11, 0);
    }
    for (Int32 i = 0; i < count; ++i)
        strip->GetPolygonW()[i] = CPolygon(2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1);
    VariableTag* tag = strip->MakeVariableTag(Tuvw, count);
    for (Int32 i = 0; i < count; ++i)
        UVWTag::Set(tag->GetDataAddressW(), i,
                    UVWStruct(Vector(0, 0, 0), Vector(1, 0, 0), Vector(1, 1, 0), Vector(0, 1, 0)));
    doc.InsertObject(strip, multipatch, multipatch->GetDownLast());
    return strip;
}

void MultiPatchSceneTest::Evaluate()
{
    HostEvaluateDocument(&doc);
}

MultiPatchSceneTest::Merge MultiPatchSceneTest::MergeChildren() const
{
    Merge merge;
    for (const BaseObject* child = multipatch->GetDown(); child; child = child->GetNext())
    {
        const Bool polygonObject = child->GetType() == Opolygon;
        // Polygon objects take part even when disabled; any other child must be enabled.
        if (!child->GetDeformMode() && !polygonObject)
            continue;
        // Recorded before the cache is looked up, so an enabled child without a mesh still gets an
        // entry, with an empty range. Offsets of 0, 4, 4, 8 mean that the second child added no
        // points.
        merge.offsets.push_back(static_cast<Int32>(merge.points.size()));
        const auto* mesh =
            static_cast<const PolygonObject*>(polygonObject ? child : child->GetCache());
        if (!mesh)
            continue;
        // A polygon child is its own mesh, so its matrix must count once; a cache has a local
        // matrix of its own beneath the child's.
        const Matrix m = child->GetMl() * (polygonObject ? Matrix() : mesh->GetMl());
        for (Int32 i = 0; i < mesh->GetPointCount(); ++i)
            merge.points.push_back(m * mesh->GetPointR()[i]);
        // Keeps one UVW per point even if the mesh has no UVW tag; its entries then stay at their
        // default.
        merge.uvws.resize(merge.points.size());
        const auto* tag = static_cast<const VariableTag*>(mesh->GetTag(Tuvw));
        const Int32 first = merge.offsets.back();
        for (Int32 p = 0; tag && p < mesh->GetPolygonCount(); ++p)
        {
            UVWStruct uv;
            UVWTag::Get(tag->GetDataAddressR(), p, uv);
            const CPolygon& polygon = mesh->GetPolygonR()[p];
            // Where polygons share a point the last one wins. In a strip, point 2 gets (1, 0, 0)
            // from quad 0 and then (0, 0, 0) from quad 1. In a triangle d is the same point as c,
            // so the record of d remains.
            merge.uvws[static_cast<size_t>(first + polygon.a)] = uv.a;
            merge.uvws[static_cast<size_t>(first + polygon.b)] = uv.b;
            merge.uvws[static_cast<size_t>(first + polygon.c)] = uv.c;
            merge.uvws[static_cast<size_t>(first + polygon.d)] = uv.d;
        }
    }
    // The closing total lets the points of entry k be read as offsets[k] up to offsets[k + 1], for
    // the last entry too.
    merge.offsets.push_back(static_cast<Int32>(merge.points.size()));
    return merge;
}

size_t MultiPatchSceneTest::DistinctPoints(const std::vector<Vector>& points)
{
    std::vector<std::tuple<Float, Float, Float>> keys;
    for (const Vector& p : points)
        keys.emplace_back(p.x, p.y, p.z);
    // Sorting brings equal positions together, which std::unique needs because it drops only
    // adjacent repeats.
    std::sort(keys.begin(), keys.end());
    return static_cast<size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
}
