// The MultiPatch's viewport overlay: the hole numbers, the seam edges of its cache in red and
// the seam numbers, drawn only for the active, enabled, visible object in the handle pass.
#include "mesh_fixture.h"
#include "multipatch_scene.h"

#include "main/draw_helpers.h"
#include "main/plugin_ids.h"
#include "multipatch/multipatch.h"
#include "multipatch/multipatch_ids.h"

#include <functional>
#include <string>

namespace
{

// Calls the MultiPatch's Draw directly and compares the calls recorded by a test view. The fixture
// gives the object a small quad mesh as its cache and writes hole and seam positions into its
// settings, so no build is needed. DrawPass clears the log, draws one pass and returns the answer.
// Expected labels are drawn into a second view with identical projection, then both logs are
// reduced to comparable strings by Overlay2D; Lines does the same for the seam edges, which are
// drawn in 3D.
const Vector kWhite(1, 1, 1);
const Vector kBlack(0, 0, 0);
const Vector kSeamRed(1.0, 0.32941176470588235, 0.32941176470588235);
// Moves the object without turning or scaling it. At 2 pixels per unit, a label drawn without this
// matrix would be 20 pixels off in x.
const Matrix kMoved(Vector(10, 20, 0), Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));

// A front view, 2 pixels per unit; the MultiPatch at (10, 20) with a 2 x 1 quad grid as its
// cache, two holes and two seams recorded, and both shown.
class MultiPatchDrawingTest : public MultiPatchSceneTest
{
  protected:
    MultiPatchDrawingTest()
    {
        // Labels sets up its reference view with the same three values, so a change here has to be
        // made there too.
        bd.SetOrthographic(PROJECTION_FRONT, Vector(50, 50, 0), 2.0);
        doc.SetActiveObject(multipatch);
        multipatch->SetMl(kMoved);
        MeshPtr cache = MakeMesh(QuadGrid(2, 1));
        mesh = cache.get();
        // The object takes over the mesh, and the member mesh stays behind as a plain pointer. It
        // must not be used once the cache has been replaced or removed.
        multipatch->SetCache(cache.release());
        BaseContainer& bc = Settings();
        for (const Int32 id :
             {MULTIPATCH_HOLES, MULTIPATCH_SHOW_HOLES, MULTIPATCH_SEAMS, MULTIPATCH_SHOW_SEAMS})
            bc.SetBool(id, true);
        bc.SetInt32(MULTIPATCH_HOLE_COUNT, 2);
        bc.SetInt32(MULTIPATCH_SEAM_COUNT, 2);
        // All 500 positions are written, although the count is 2, because one case raises the
        // count far beyond 500 and expects 500 labels at known places.
        for (Int32 i = 0; i < 500; ++i)
            bc.SetVector(MultiPatchHoleId(MULTIPATCH_HOLE_POS, i), Vector(i, 1, 0));
        for (Int32 s = 0; s < 2; ++s)
            bc.SetVector(MultiPatchSeamLabelId(MULTIPATCH_SEAM_POS, s), Vector(s, 5, 0));
    }

    Int32 DrawPass(Int32 pass)
    {
        // Clears the log first, so that what the tests read afterwards comes from this pass alone.
        bd.ClearDrawLog();
        BaseDrawHelp bh(&doc, multipatch);
        return multipatch->GetNodeData<MultiPatch>()->Draw(multipatch, pass, &bd, &bh);
    }

    // The labels as Draw should place them: number i + 1 of each point, 4 pixels up and left of
    // the point's pixel, as 2D calls.
    std::vector<std::string> Labels(const std::vector<Vector>& points, const Vector& box) const
    {
        BaseDraw reference;
        reference.SetOrthographic(PROJECTION_FRONT, Vector(50, 50, 0), 2.0);
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Hole 0 at (0, 1, 0) becomes (10, 21, 0) in the world and is then projected. The 4
            // pixels are taken off after the projection, so the gap to the point does not depend
            // on the zoom.
            const Vector v = reference.WS(kMoved * points[i]);
            DrawLabel(String::IntToString(static_cast<Int32>(i + 1)), Vector(v.x - 4, v.y - 4, v.z),
                      kWhite, box, &reference);
        }
        return Overlay2D(reference);
    }
    std::vector<std::string> HoleLabels(Int32 count) const
    {
        std::vector<Vector> points;
        for (Int32 i = 0; i < count; ++i)
            points.push_back(Vector(i, 1, 0));
        return Labels(points, kBlack);
    }
    std::vector<std::string> SeamLabels() const { return Labels({{0, 5, 0}, {1, 5, 0}}, kSeamRed); }

    static std::vector<std::string> Overlay2D(const BaseDraw& view)
    {
        // Keeps the 2D lines, the 2D points and the pen changes. Changes to the seam red are left
        // out on both sides of a comparison, because the 3D seam lines use that colour too and
        // would otherwise disturb the label sequence. Numbers become text with six decimals, which
        // sets the precision.
        std::vector<std::string> calls;
        for (const DrawCall& c : view.GetDrawLog())
            if (c.kind == DrawCall::LINE_2D || c.kind == DrawCall::POINT_2D ||
                (c.kind == DrawCall::SET_PEN && c.color != kSeamRed))
                calls.push_back(std::to_string(c.kind) + " " + std::to_string(c.a.x) + "," +
                                std::to_string(c.a.y) + " " + std::to_string(c.b.x) + "," +
                                std::to_string(c.b.y) + " " + std::to_string(c.color.x) + "," +
                                std::to_string(c.color.y));
        return calls;
    }
    static std::vector<std::string> Concat(std::vector<std::string> a,
                                           const std::vector<std::string>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // The seam lines drawn: their ends, pen and flags, under the object's matrix.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        // The ends are reported in the mesh's own coordinates, without the object's offset. The
        // offset is checked separately on the matrix in force at each line.
        for (const DrawCall& c : bd.GetDrawLog())
            if (c.kind == DrawCall::LINE)
            {
                EXPECT_EQ(c.color, kSeamRed);
                EXPECT_EQ(c.flags, 2048);
                EXPECT_EQ(c.matrix.off, kMoved.off);
                lines.push_back(std::to_string(c.a.x) + "," + std::to_string(c.a.y) + "-" +
                                std::to_string(c.b.x) + "," + std::to_string(c.b.y));
            }
        return lines;
    }

    BaseDraw bd;
    PolygonObject* mesh = nullptr; // the cache
};

} // namespace

TEST_F(MultiPatchDrawingTest, DrawsOnlyForTheActiveEnabledVisibleObjectInTheHandlePass)
{
    BaseObject* other = BaseObject::Alloc(ID_MULTIPATCH_OBJECT);
    doc.InsertObject(other, nullptr, nullptr);
    const struct
    {
        const char* name;
        std::function<void()> change;
        Int32 pass, answer;
        Bool draws;
    } cases[] = {
        {"the active object", [] {}, DRAWPASS_HANDLES, DRAWRESULT_OK, true},
        {"the object pass", [] {}, DRAWPASS_OBJECT, DRAWRESULT_SKIP, false},
        {"the highlight pass", [] {}, DRAWPASS_HIGHLIGHTS, DRAWRESULT_SKIP, false},
        {"disabled", [&] { multipatch->SetDeformMode(false); }, DRAWPASS_HANDLES, DRAWRESULT_OK,
         false},
        {"hidden", [&] { multipatch->SetEditorMode(MODE_OFF); }, DRAWPASS_HANDLES, DRAWRESULT_OK,
         false},
        {"selected but not the active object",
         [&]
         {
             // Ends with both objects selected and the other one added last, so the MultiPatch is
             // in the selection without being the active object.
             doc.SetActiveObject(other);
             doc.SetActiveObject(multipatch, SELECTION_ADD);
             doc.SetActiveObject(other, SELECTION_ADD);
         },
         DRAWPASS_HANDLES, DRAWRESULT_OK, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        // The two ways of drawing nothing answer differently: a pass other than the handles is
        // skipped, while an object that is disabled, hidden or not active answers OK in the handle
        // pass.
        EXPECT_EQ(DrawPass(c.pass), c.answer);
        EXPECT_EQ(!bd.GetDrawLog().empty(), c.draws);
        // Undoes whatever the case changed, so that each one starts from the active, enabled,
        // visible object.
        doc.SetActiveObject(multipatch);
        multipatch->SetDeformMode(true);
        multipatch->SetEditorMode(MODE_UNDEF);
    }
}

TEST_F(MultiPatchDrawingTest, HoleNumbersInWhiteOnBlack)
{
    const struct
    {
        const char* name;
        Bool holes, show;
        Int32 count;
        Int32 labels;
    } cases[] = {
        {"two holes", true, true, 2, 2},
        {"no holes found", true, true, 0, 0},
        {"holes off", false, true, 2, 0},
        {"not shown", true, false, 2, 0},
        {"a stored count beyond 500 is read as 500", true, true, 100000, 500},
        {"a negative count as 0", true, true, -3, 0},
    };
    // Seams are switched off so that the 2D calls hold nothing but hole numbers.
    Settings().SetBool(MULTIPATCH_SEAMS, false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings().SetBool(MULTIPATCH_HOLES, c.holes);
        Settings().SetBool(MULTIPATCH_SHOW_HOLES, c.show);
        Settings().SetInt32(MULTIPATCH_HOLE_COUNT, c.count);
        EXPECT_EQ(DrawPass(DRAWPASS_HANDLES), DRAWRESULT_OK);
        EXPECT_EQ(Overlay2D(bd), HoleLabels(c.labels));
    }
}

TEST_F(MultiPatchDrawingTest, SeamEdgesOfTheCacheInRedAndSeamNumbers)
{
    // Quad 0's side 1 (points 1 -> 4) and quad 1's side 0 (1 -> 2); elements naming no polygon
    // are passed over.
    for (const Int32 e : {1, 4, 8, 400, 2147483647})
        mesh->GetEdgeS()->Select(e);
    Settings().SetBool(MULTIPATCH_HOLES, false);
    ASSERT_EQ(DrawPass(DRAWPASS_HANDLES), DRAWRESULT_OK);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1.000000,0.000000-1.000000,1.000000",
                                                 "1.000000,0.000000-2.000000,0.000000"}));
    EXPECT_EQ(Overlay2D(bd), SeamLabels());

    // Shown with holes: the hole numbers come first.
    Settings().SetBool(MULTIPATCH_HOLES, true);
    // Both label sets are compared as one sequence, so swapping the order in which Draw emits them
    // would fail here.
    DrawPass(DRAWPASS_HANDLES);
    EXPECT_EQ(Overlay2D(bd), Concat(HoleLabels(2), SeamLabels()));
}

TEST_F(MultiPatchDrawingTest, SeamsDrawNothingWhenOffOrNoneAndNumbersWithoutEdges)
{
    // With one edge selected, the first three cases would show a line if their switch were
    // ignored.
    mesh->GetEdgeS()->Select(1);
    Settings().SetBool(MULTIPATCH_HOLES, false);
    const struct
    {
        const char* name;
        std::function<void()> change;
        size_t lines;
        Bool numbers;
    } cases[] = {
        {"seams off, shown", [&] { Settings().SetBool(MULTIPATCH_SEAMS, false); }, 0, false},
        {"not shown", [&] { Settings().SetBool(MULTIPATCH_SHOW_SEAMS, false); }, 0, false},
        {"no seam recorded", [&] { Settings().SetInt32(MULTIPATCH_SEAM_COUNT, 0); }, 0, false},
        {"all seams disabled: no edge selected", [&] { mesh->GetEdgeS()->DeselectAll(); }, 0, true},
        {"no cache", [&] { multipatch->SetCache(nullptr); }, 0, true},
    };
    // The loop restores the three settings but neither the edge selection nor the cache. The cases
    // that change those must therefore stay at the end, with the removal of the cache last, since
    // the mesh pointer is not to be used after it.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.change();
        DrawPass(DRAWPASS_HANDLES);
        EXPECT_EQ(Lines().size(), c.lines);
        // The numbers are placed from positions in the settings and not from the mesh, so they
        // appear even without a selected edge or a cache.
        EXPECT_EQ(Overlay2D(bd), c.numbers ? SeamLabels() : std::vector<std::string>());
        Settings().SetBool(MULTIPATCH_SEAMS, true);
        Settings().SetBool(MULTIPATCH_SHOW_SEAMS, true);
        Settings().SetInt32(MULTIPATCH_SEAM_COUNT, 2);
    }
}
