/*
 * Builds closed loops of bulging borders and turns them into a small document that can be edited
 * and evaluated over and over. A session has to be set up first, because the scene allocates its
 * patch object by the plug-in's registered ID. The scene hangs one cubic spline per border under
 * that object and remembers the first. A benchmark then alternates between nudging that spline and
 * evaluating the document, and checks the resulting cache by its counts.
 */
#include "bench_scene.h"

#include "cage/spline_cage.h"
#include "corvella/corvella.h"
#include "corvella/corvella_ids.h"
#include "main/patch_tool_settings.h"
#include "main/plugin_ids.h"
#include "multipatch/multipatch.h"
#include "tool/select_tool.h"

#include <cmath>
#include <numbers>

namespace
{

constexpr Float kSide = 100.0;
// Height of the bulge at a border's middle: enough that the interior is a real surface.
constexpr Float kBulge = 20.0;
// How far TouchBorder moves the point: a real change, too small to change the shape much.
constexpr Float kTouchStep = 0.5;

// kBorderPointCount points from one corner to the next, lifted by a half sine wave.
BorderPoints BulgingBorder(const Vector& from, const Vector& to)
{
    BorderPoints points;
    for (Int32 i = 0; i < kBorderPointCount; ++i)
    {
        // t runs from 0 to 1 inclusive: with 9 points, i = 4 gives t = 0.5 and the full lift of
        // 20.
        const Float t = static_cast<Float>(i) / (kBorderPointCount - 1);
        points[i] = from + (to - from) * t + Vector(0, 0, kBulge * std::sin(std::numbers::pi * t));
    }
    // Exactly the corners: sin(pi) is not 0 in doubles, so the bulge would lift the last point.
    points[kBorderPointCount - 1] = to;
    return points;
}

std::vector<BorderPoints> BorderLoop(const std::vector<Vector>& corners)
{
    std::vector<BorderPoints> borders;
    // The modulo joins the last corner back to the first, which closes the loop.
    for (size_t k = 0; k < corners.size(); ++k)
        borders.push_back(BulgingBorder(corners[k], corners[(k + 1) % corners.size()]));
    return borders;
}

SplineObject* MakeCubicSpline(const BorderPoints& points)
{
    SplineObject* spline = SplineObject::Alloc(kBorderPointCount, SPLINETYPE::CUBIC);
    if (!spline)
        return nullptr;
    for (Int32 i = 0; i < kBorderPointCount; ++i)
        spline->GetPointW()[i] = points[i];
    spline->Message(MSG_UPDATE);
    return spline;
}

} // namespace

std::vector<BorderPoints> CurvedSquareBorders()
{
    return BorderLoop({{0, 0, 0}, {kSide, 0, 0}, {kSide, kSide, 0}, {0, kSide, 0}});
}

std::vector<BorderPoints> CurvedTriangleBorders()
{
    return BorderLoop({{0, 0, 0}, {kSide, 0, 0}, {kSide / 2, kSide * std::sqrt(3.0) / 2, 0}});
}

PluginSession::PluginSession()
{
    // A failure here leaves ready_ false, and nothing is registered.
    if (!PluginResource().Init(Filename(String(CORVELLA_SOURCE_DIR "/res"))))
        return;
    WritePatchToolDefaults();
    // The chain stops at the first registration that fails, so the later ones are then not
    // attempted.
    ready_ =
        RegisterSelectTool() && RegisterCorvella() && RegisterMultiPatch() && RegisterSplineCage();
}

// Also runs after a failed set-up, since the constructor returns normally in that case.
PluginSession::~PluginSession()
{
    ClearPluginRegistry();
    PluginResource().Free();
    g_patchToolSettings = {};
}

PatchScene::PatchScene(const std::vector<BorderPoints>& borders, Int32 subdivisions)
{
    patch_ = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    if (!patch_)
        return;
    doc_.InsertObject(patch_, nullptr, nullptr);
    BaseContainer& bc = *patch_->GetDataInstance();
    bc.SetInt32(PATCH_SUBDIV_U, subdivisions);
    bc.SetInt32(PATCH_SUBDIV_V, subdivisions);
    for (const BorderPoints& points : borders)
    {
        SplineObject* spline = MakeCubicSpline(points);
        if (!spline)
            return;
        // Inserting after the last child keeps the splines in border order.
        doc_.InsertObject(spline, patch_, patch_->GetDownLast());
        if (!touchedBorder_)
            touchedBorder_ = spline;
    }
}

void PatchScene::TouchBorder()
{
    if (!touchedBorder_)
        return;
    raised_ = !raised_;
    // Index 4 of 9 is the top of the bulge. Calls alternate between adding and subtracting 0.5, so
    // z switches between 20.5 and 20 and does not drift over many iterations.
    touchedBorder_->GetPointW()[kBorderPointCount / 2].z += raised_ ? kTouchStep : -kTouchStep;
    touchedBorder_->Message(MSG_UPDATE);
}

const PolygonObject* PatchScene::Evaluate()
{
    HostEvaluateDocument(&doc_);
    BaseObject* cache = patch_ ? patch_->GetCache() : nullptr;
    // The type is checked before the cast, as the cache may be another kind of object.
    return cache && cache->GetType() == Opolygon ? static_cast<const PolygonObject*>(cache)
                                                 : nullptr;
}

Bool HasCounts(const PolygonObject* mesh, Int64 points, Int64 polygons)
{
    return mesh && mesh->GetPointCount() == points && mesh->GetPolygonCount() == polygons;
}
