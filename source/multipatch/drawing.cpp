/*
 * Draws hole numbers, seam lines and seam numbers over the viewport while the object is active.
 * Draw first turns away other passes and unsuitable objects, then handles the holes, then the
 * seams, each behind its own pair of switches. The lines come from the edge selection of the
 * generator's cached mesh, the numbers from positions stored in its container. Nothing is kept
 * between calls.
 */
#include "main/draw_helpers.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"
#include "multipatch/stored_counts.h"

namespace
{

const Vector kLabelText(1.0, 1.0, 1.0);
const Vector kHoleBox(0.0, 0.0, 0.0);
const Vector kSeamRed(1.0, 84.0 / 255.0, 84.0 / 255.0);
constexpr Float kLabelShift = 4.0; // view pixels up and left of the point
constexpr Int32 kOverlayFlags = 2048;
constexpr Int32 kMaxElement = 2147483647;

void DrawNumber(Int32 number, const Vector& p, const Matrix& mg, const Vector& box, BaseDraw* bd)
{
    // Goes from object space through world into view space, so the label's shift stays 4 pixels at
    // any zoom.
    const Vector view = bd->WS(mg * p);
    DrawLabel(String::IntToString(number),
              Vector(view.x - kLabelShift, view.y - kLabelShift, view.z), kLabelText, box, bd);
}

// The selected edges of the cache (4 x polygon + side) as lines; elements naming no polygon are
// passed over.
void DrawSeamEdges(BaseObject* op, const PolygonObject& cache, const Matrix& mg, BaseDraw* bd)
{
    bd->SetPen(kSeamRed, 0);
    bd->SetMatrix_Matrix(op, mg);
    const Vector* points = cache.GetPointR();
    const CPolygon* polygons = cache.GetPolygonR();
    const Int32 pointCount = cache.GetPointCount();
    const Int32 polygonCount = cache.GetPolygonCount();
    Int32 a = 0, b = 0;
    // The Int64 counter can step past a range ending at 2147483647 without overflow, and the
    // polygon test stops such a range at the mesh's last edge.
    for (Int32 range = 0; cache.GetEdgeS()->GetRange(range, kMaxElement, &a, &b); ++range)
        for (Int64 e = a < 0 ? 0 : a; e <= b && e / 4 < polygonCount; ++e)
        {
            const CPolygon& p = polygons[e / 4];
            const Int32 corners[] = {p.a, p.b, p.c, p.d};
            // Edge 7, for example, is side 3 of polygon 1 and runs from d back to a, since (3 + 1)
            // % 4 is 0.
            const Int32 k = static_cast<Int32>(e % 4);
            const Int32 from = corners[k], to = corners[(k + 1) % 4];
            if (from >= 0 && from < pointCount && to >= 0 && to < pointCount)
                bd->DrawLine(points[from], points[to], kOverlayFlags);
        }
}

} // namespace

Int32 MultiPatch::Draw(BaseObject* op, Int32 drawpass, BaseDraw* bd, BaseDrawHelp* bh)
{
    if (drawpass != DRAWPASS_HANDLES)
        return DRAWRESULT_SKIP;
    BaseDocument* doc = bh ? bh->GetDocument() : nullptr;
    if (!op || !bd || !doc || doc->GetActiveObject() != op || !IsGeneratorEnabled(doc, op) ||
        !IsVisibleInEditor(doc, op))
        return DRAWRESULT_OK;
    const BaseContainer& bc = *op->GetDataInstance();
    const Matrix mg = bh->GetMg();
    if (bc.GetBool(MULTIPATCH_HOLES) && bc.GetBool(MULTIPATCH_SHOW_HOLES))
        for (Int32 i = 0; i < ReadHoleCount(bc); ++i)
            DrawNumber(i + 1, bc.GetVector(MultiPatchHoleId(MULTIPATCH_HOLE_POS, i)), mg, kHoleBox,
                       bd);
    const Int32 seamCount = ReadSeamCount(bc);
    if (!bc.GetBool(MULTIPATCH_SEAMS) || !bc.GetBool(MULTIPATCH_SHOW_SEAMS) || seamCount == 0)
        return DRAWRESULT_OK;
    const BaseObject* cache = op->GetCache();
    // Without a polygon cache only the lines are left out; the numbers below need just the
    // container.
    if (cache && cache->GetType() == Opolygon)
        DrawSeamEdges(op, *static_cast<const PolygonObject*>(cache), mg, bd);
    for (Int32 s = 0; s < seamCount; ++s)
        DrawNumber(s + 1, bc.GetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_POS, s)), mg, kSeamRed,
                   bd);
    return DRAWRESULT_OK;
}
