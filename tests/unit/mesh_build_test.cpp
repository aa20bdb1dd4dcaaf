// The MultiPatch mesh: the merge of the children, its failure codes and message boxes, and
// the pipeline of host commands after it.
#include "freed_blocks.h"
#include "mesh_validator.h"
#include "multipatch_scene.h"

#include "corvella/corvella_ids.h"
#include "main/resource_ids.h"
#include "multipatch/build_errors.h"
#include "multipatch/mesh_build.h"
#include "multipatch/multipatch_ids.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{

// Runs BuildMultiPatchMesh on a scene of patch and polygon children. Build() covers the usual path
// of evaluating, cloning, building and checking the mesh; tests that must change something between
// those steps call Evaluate, Clone and BuildMultiPatchMesh themselves. Message boxes and the
// command log are host state shared between tests, so the fixture clears the boxes at both ends
// and tests clear the log where they read it.
class MeshBuildTest : public MultiPatchSceneTest
{
  protected:
    MeshBuildTest()
    {
        // The tests build the MultiPatch's mesh themselves from a clone of its children.
        multipatch->SetDeformMode(false);
        Settings().SetBool(MULTIPATCH_UVW, true);
        HostClearMessageDialogs();
    }
    ~MeshBuildTest() override { HostClearMessageDialogs(); }

    // v sets the right square's subdivisions along the shared border. Any value but 4 makes the
    // two rows of border points differ.
    void AddPair(Int32 v = 4)
    {
        AddLeftSquare(4, 4);
        AddRightSquare(4, v);
    }

    // The children as the host clones them as polygons.
    ObjectPtr Clone()
    {
        HierarchyHelp hh(&doc, nullptr);
        Bool dirty = true;
        return ObjectPtr(multipatch->GetAndCheckHierarchyClone(
            &hh, multipatch->GetDown(), HIERARCHYCLONEFLAGS_ASPOLY, &dirty, nullptr, true));
    }

    // Evaluates the children and builds; a mesh it answers has no faults.
    MeshPtr Build(Int32& error, BaseThread* thread = nullptr)
    {
        // Evaluating comes first, so that the clone is made from the children's current state. The
        // clone is freed on return, while the mesh lives on with the caller.
        Evaluate();
        ObjectPtr clone = Clone();
        error = 0;
        MeshPtr mesh(BuildMultiPatchMesh(&doc, multipatch, clone.get(), thread, error));
        if (mesh)
        {
            // The UVW setting is read after the build, because a build can switch it off.
            EXPECT_EQ(MeshFaults(*mesh, Settings().GetBool(MULTIPATCH_UVW)),
                      std::vector<std::string>());
        }
        return mesh;
    }
    // An error of 0 does not mean there is a mesh: some failures only show a message box and leave
    // the code at 0. Callers still have to test the pointer.
    MeshPtr Build()
    {
        Int32 error = 0;
        MeshPtr mesh = Build(error);
        EXPECT_EQ(error, 0);
        return mesh;
    }

    static std::vector<Int32> Commands()
    {
        std::vector<Int32> ids;
        for (const ModelingCommandRecord& record : HostModelingCommandLog())
            ids.push_back(record.command);
        return ids;
    }
};

String Text(Int32 id)
{
    return GeLoadString(id);
}

// The result's points, polygons and UVW records, byte for byte.
std::vector<UChar> MeshBytes(const PolygonObject& mesh)
{
    std::vector<UChar> bytes;
    const auto append = [&bytes](const void* data, size_t size)
    {
        const auto* from = static_cast<const UChar*>(data);
        bytes.insert(bytes.end(), from, from + size);
    };
    append(mesh.GetPointR(), sizeof(Vector) * static_cast<size_t>(mesh.GetPointCount()));
    append(mesh.GetPolygonR(), sizeof(CPolygon) * static_cast<size_t>(mesh.GetPolygonCount()));
    // A build with UVWs switched off has no such tag; the bytes then end with the polygons.
    if (const auto* tag = static_cast<const VariableTag*>(mesh.GetTag(Tuvw)))
        append(tag->GetDataAddressR(),
               sizeof(UVWStruct) * static_cast<size_t>(tag->GetDataCount()));
    return bytes;
}

} // namespace

TEST_F(MeshBuildTest, TwoPatchesOnOneBorderBecomeOneWeldedMesh)
{
    AddPair();
    MeshPtr mesh = Build();
    ASSERT_TRUE(mesh);
    // Each 4 by 4 patch has 25 points and 16 polygons. The five on the border are shared: 25 + 25
    // - 5 = 45 points, 16 + 16 = 32 polygons.
    EXPECT_EQ(mesh->GetPointCount(), 45);
    EXPECT_EQ(mesh->GetPolygonCount(), 32);
    EXPECT_NE(mesh->GetTag(Tuvw), nullptr);
    EXPECT_EQ(Settings().GetInt32(MULTIPATCH_SEAM_COUNT), 1);
    EXPECT_TRUE(HostMessageDialogTexts().empty());
}

TEST_F(MeshBuildTest, DifferentSubdivisionsWeldOntoTheCoarserRow)
{
    AddPair(2);
    MeshPtr mesh = Build();
    ASSERT_TRUE(mesh);
    // The first patch's five border points lie on the second's three after the weld.
    EXPECT_EQ(mesh->GetPointCount(), 25 - 5 + 15);
}

TEST_F(MeshBuildTest, TheCloneMustHoldPolygonsForEachCountedChild)
{
    enum class Beside
    {
        Nothing,
        APatch,
    };
    const struct
    {
        const char* what;
        Beside beside;
        Bool twoPoints; // a polygon object of two points, else a patch without mesh
        Int32 code;
    } cases[] = {
        {"a two-point polygon object alone", Beside::Nothing, true, MULTIPATCH_ERROR_NO_POLYGONS},
        {"a two-point polygon object beside a patch", Beside::APatch, true,
         MULTIPATCH_ERROR_CHILD_COUNT},
        {"a patch without a mesh beside a patch", Beside::APatch, false,
         MULTIPATCH_ERROR_CHILD_COUNT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Empties the MultiPatch before each case, since the children of the case before would
        // change which error is reported.
        while (BaseObject* child = multipatch->GetDown())
            BaseObject::Free(child);
        if (c.beside == Beside::APatch)
            AddRectangle(0, 0, 100, 100, 2, 2);
        // The strip is cut down to two points but keeps one polygon. The patch in the other branch
        // gets no borders, so it has nothing to make a mesh from.
        if (c.twoPoints)
            AddStrip(1)->ResizeObject(2, 1);
        else
            AddPatch({}, 2, 2);
        Int32 error = 0;
        EXPECT_FALSE(Build(error));
        EXPECT_EQ(error, c.code);
    }
}

TEST_F(MeshBuildTest, AnEmptyNullOrNoCloneFail)
{
    ObjectPtr empty(BaseObject::Alloc(Onull));
    Int32 error = 0;
    EXPECT_EQ(BuildMultiPatchMesh(&doc, multipatch, empty.get(), nullptr, error), nullptr);
    EXPECT_EQ(error, MULTIPATCH_ERROR_EMPTY_NULL);
    // Reset because the variable still holds the first call's code, which could hide a second call
    // that sets none.
    error = 0;
    EXPECT_EQ(BuildMultiPatchMesh(&doc, multipatch, nullptr, nullptr, error), nullptr);
    EXPECT_EQ(error, MULTIPATCH_ERROR_NO_POLYGONS);
}

TEST_F(MeshBuildTest, AChildWithoutUvwsSwitchesUvwsOffForTheNextBuild)
{
    AddRectangle(0, 0, 100, 100, 2, 2);
    PolygonObject* strip = AddStrip(3);
    strip->KillTag(Tuvw);
    Int32 error = 0;
    EXPECT_FALSE(Build(error));
    // This failure reports through the message box and the switched-off setting, not through the
    // code. The setting is what lets the next build succeed, without a UVW tag.
    EXPECT_EQ(error, 0);
    EXPECT_EQ(HostMessageDialogTexts(), std::vector<String>{Text(IDS_MULTIPATCH_NO_MEMORY)});
    EXPECT_FALSE(Settings().GetBool(MULTIPATCH_UVW));

    MeshPtr mesh = Build();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->GetTag(Tuvw), nullptr);
}

TEST_F(MeshBuildTest, ATagShorterThanThePolygonsCountsAsMissing)
{
    PolygonObject* strip = AddStrip(3);
    strip->KillTag(Tuvw);
    // Two UVW records for three polygons: reading the third would run past the tag, so the tag
    // must be refused as a whole.
    strip->MakeVariableTag(Tuvw, 2);
    Int32 error = 0;
    EXPECT_FALSE(Build(error));
    EXPECT_EQ(HostMessageDialogTexts(), std::vector<String>{Text(IDS_MULTIPATCH_NO_MEMORY)});
    EXPECT_FALSE(Settings().GetBool(MULTIPATCH_UVW));
}

TEST_F(MeshBuildTest, ASeamListBeyondInt32FailsAsItsAllocationAndSwitchesSeamsOff)
{
    AddPair();
    Evaluate();
    ObjectPtr clone = Clone();
    // Written after the clone is made and built without Build(), whose Evaluate would have the
    // patch itself meet this number. 1 << 30 still fits an Int32, but twice that does not. Only
    // the seams are switched off; the UVWs stay on.
    multipatch->GetDown()->GetDataInstance()->SetInt32(PATCH_USED_SUBDIV_U, 1 << 30);
    Int32 error = 0;
    EXPECT_EQ(BuildMultiPatchMesh(&doc, multipatch, clone.get(), nullptr, error), nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(HostMessageDialogTexts(), std::vector<String>{Text(IDS_MULTIPATCH_NO_MEMORY)});
    EXPECT_FALSE(Settings().GetBool(MULTIPATCH_SEAMS));
    EXPECT_TRUE(Settings().GetBool(MULTIPATCH_UVW));
}

TEST_F(MeshBuildTest, ThePipelineSendsItsCommandsInOrder)
{
    AddPair();
    Settings().SetBool(MULTIPATCH_WELD, false);
    Settings().SetFloat(MULTIPATCH_WELD_TOLERANCE, 5.0);
    Settings().SetFloat(MULTIPATCH_OPTIMIZE_TOLERANCE, 0.25);
    Settings().SetBool(MULTIPATCH_MIRROR, true);
    Settings().SetInt32(MULTIPATCH_MIRROR_PLANE, 7);
    Settings().SetBool(MULTIPATCH_TRIANGULATE, true);
    Settings().SetBool(MULTIPATCH_UNTRIANGULATE, true);
    Evaluate();
    // Cleared after evaluating, so that commands sent by the children's own evaluation cannot get
    // into the order checked below.
    HostClearModelingCommandLog();
    ObjectPtr clone = Clone();
    Int32 error = 0;
    MeshPtr mesh(BuildMultiPatchMesh(&doc, multipatch, clone.get(), nullptr, error));
    ASSERT_TRUE(mesh);

    const std::vector<ModelingCommandRecord> log = HostModelingCommandLog();
    // The mirror 237 stands between two optimizes 227, and the two triangulation settings, both
    // switched on, add 221 and 222 at the end.
    EXPECT_EQ(Commands(), (std::vector<Int32>{227, 237, 227, 221, 222}));
    ASSERT_EQ(log.size(), 5u);
    // Welding off: the first optimize takes 0.01 whatever the weld tolerance says.
    EXPECT_EQ(log[0].settings.GetFloat(MDATA_OPTIMIZE_TOLERANCE), 0.01);
    // Plane 7 mirrors along y.
    const BaseContainer& mirror = log[1].settings;
    // The plane number is passed on unchanged, though 7 lies outside the 0 to 2 tested below; the
    // normal for it is that of plane 2.
    EXPECT_EQ(mirror.GetInt32(2068), 7);
    EXPECT_EQ(mirror.GetVector(2075), Vector(0, 1, 0));
    EXPECT_EQ(mirror.GetFloat(2072), 0.25);
    // Each lookup's default is the opposite of the expected value, so a key that was never written
    // fails as surely as a wrong one.
    for (const auto& [key, value] :
         {std::pair{2069, false}, {2070, true}, {2071, true}, {2120, true}, {2122, false}})
        EXPECT_EQ(mirror.GetBool(key, !value), value) << key;
    // The optimize after the mirror takes the optimize tolerance, unlike the first one, which had
    // the fixed 0.01.
    EXPECT_EQ(log[2].settings.GetFloat(MDATA_OPTIMIZE_TOLERANCE), 0.25);
    EXPECT_FALSE(log[3].hasSettings);
    // The default of true makes these two checks demand that false was written.
    EXPECT_FALSE(log[4].settings.GetBool(2143, true));
    EXPECT_FALSE(log[4].settings.GetBool(2121, true));
}

TEST_F(MeshBuildTest, TheMirrorNormalFollowsThePlane)
{
    // Off all three planes, so that each mirror makes a separate copy.
    const Vector a(10, 10, 10), b(110, 10, 10), c(110, 110, 10), d(10, 110, 10);
    // The four borders form a closed loop, each starting where the one before ends.
    AddPatch({{a, b}, {b, c}, {c, d}, {d, a}}, 2, 2);
    Settings().SetBool(MULTIPATCH_MIRROR, true);
    for (const auto& [plane, normal] :
         {std::pair{0, Vector(0, 0, 1)}, {1, Vector(1, 0, 0)}, {2, Vector(0, 1, 0)}})
    {
        Settings().SetInt32(MULTIPATCH_MIRROR_PLANE, plane);
        HostClearModelingCommandLog();
        ASSERT_TRUE(Build());
        ASSERT_GE(HostModelingCommandLog().size(), 2u);
        // Entry 0 is the first optimize, so the mirror is entry 1; the size check above keeps a
        // shorter log from being read past its end.
        EXPECT_EQ(HostModelingCommandLog()[1].settings.GetVector(2075), normal) << plane;
    }
}

TEST_F(MeshBuildTest, TheResultTakesTheMultiPatchsSmoothing)
{
    AddRectangle(0, 0, 100, 100, 2, 2);
    multipatch->SetPhong(true, false, 0.5);
    MeshPtr mesh = Build();
    ASSERT_TRUE(mesh);
    const BaseTag* phong = mesh->GetTag(Tphong);
    ASSERT_NE(phong, nullptr);
    // The default of true means that a tag without the angle limit entry fails too; false must
    // have been copied from the MultiPatch.
    EXPECT_FALSE(phong->GetDataInstance()->GetBool(PHONGTAG_PHONG_ANGLELIMIT, true));
    EXPECT_EQ(phong->GetDataInstance()->GetFloat(PHONGTAG_PHONG_ANGLE), 0.5);
}

namespace
{

// Answers command 255 without touching the mesh, so a successful build in mode 2 leaves the seam
// as the weld made it.
Bool AnswerTrue(ModelingCommandData&)
{
    return true;
}

Bool AnswerFalse(ModelingCommandData&)
{
    return false;
}

} // namespace

TEST_F(MeshBuildTest, TheSeamModeActsOnTheSelectedSeamEdges)
{
    // The pair's seam x = 100 has 4 edges; a first build records it (disabled), then it is
    // switched on.
    AddPair();
    Settings().SetBool(MULTIPATCH_SEAMS, true);
    // The first build is needed for its record of the seam: the enable switch set next is
    // addressed by the seam's index, here 0.
    ASSERT_TRUE(Build());
    Settings().SetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, 0), true);
    Settings().SetFloat(MULTIPATCH_SEAM_BEVEL, 2.0);
    const struct
    {
        const char* name;
        Int32 mode;
        ModelingCommandHandler command255;
        Float bevel;
        Bool built;
        std::vector<Int32> after; // the commands after the first optimize
    } cases[] = {
        {"1: nothing", 1, AnswerTrue, 2.0, true, {}},
        {"2: command 255", 2, AnswerTrue, 2.0, true, {255}},
        {"2: command 255 fails", 2, AnswerFalse, 2.0, false, {255}},
        {"3: bevel, clean-up", 3, AnswerTrue, 2.0, true, {431000015, 227}},
        {"3: a NaN offset fails the bevel", 3, AnswerTrue, std::nan(""), false, {431000015}},
        {"4: unknown", 4, AnswerTrue, 2.0, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Settings().SetInt32(MULTIPATCH_SEAM_MODE, c.mode);
        Settings().SetFloat(MULTIPATCH_SEAM_BEVEL, c.bevel);
        // Only mode 2 sends command 255, but the handler is set for every case and taken away
        // after the build, so that none is left for other tests.
        HostRegisterModelingCommand(255, c.command255);
        HostClearModelingCommandLog();
        HostClearMessageDialogs();
        Int32 error = 0;
        MeshPtr mesh = Build(error);
        HostRegisterModelingCommand(255, nullptr);
        // A failing seam step leaves the code at 0 as well and is told apart by its one message
        // box.
        EXPECT_EQ(error, 0);
        EXPECT_EQ(mesh != nullptr, c.built);
        EXPECT_EQ(HostMessageDialogTexts(),
                  c.built ? std::vector<String>()
                          : std::vector<String>{Text(IDS_MULTIPATCH_SEAM_EDGES_FAILED)});
        std::vector<Int32> commands = Commands();
        ASSERT_FALSE(commands.empty());
        // Drops the first optimize. A failed build stops at the seam step and never sends the
        // final optimize, so only a successful one has a last entry to drop: 227, 431000015, 227,
        // 227 becomes 431000015, 227.
        commands.erase(commands.begin());
        if (c.built)
            commands.pop_back(); // the final optimize
        EXPECT_EQ(commands, c.after);
        const std::vector<ModelingCommandRecord> log = HostModelingCommandLog();
        if (c.after.empty())
            continue;
        // With the seam step having sent something, entry 1 is its command, and it must work on
        // the selected edges, not on the whole mesh.
        EXPECT_EQ(log[1].mode, MODELINGCOMMANDMODE::EDGESELECTION);
        if (c.mode != 3 || !c.built)
            continue;
        const BaseContainer& bevel = log[1].settings;
        EXPECT_EQ(bevel.GetFloat(2041), 2.0);
        EXPECT_EQ(bevel.GetFloat(2042), 2.0);
        EXPECT_EQ(bevel.GetFloat(1002), 2.0);
        for (const Int32 key : {2172, 2175})
        {
            // The stored type is checked along with the value, as a zero written as a float could
            // read back the same. The default of -1 makes a missing key fail.
            EXPECT_EQ(bevel.GetDataPointer(key)->GetType(), DA_LONG);
            EXPECT_EQ(bevel.GetInt32(key, -1), 0);
        }
        for (const Int32 key : {2044, 2045})
        {
            EXPECT_EQ(bevel.GetDataPointer(key)->GetType(), DA_REAL);
            EXPECT_EQ(bevel.GetFloat(key, -1), 0.0);
        }
        EXPECT_EQ(log[2].settings.GetFloat(MDATA_OPTIMIZE_TOLERANCE), 0.001);
        // The seam opened into a strip of four new quads, their sides along it selected.
        EXPECT_EQ(mesh->GetPolygonCount(), 32 + 4);
        EXPECT_EQ(mesh->GetEdgeS()->GetCount(), 8);
    }

    // Without a selected seam edge the seam mode is never looked at.
    Settings().SetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, 0), false);
    // Mode 4 failed in the loop above; with the seam switched off the same mode must build.
    Settings().SetInt32(MULTIPATCH_SEAM_MODE, 4);
    HostClearMessageDialogs();
    EXPECT_TRUE(Build());
}

TEST_F(MeshBuildTest, TheHoleStepNumbersTheMirroredMeshAfterTheSeamEdges)
{
    // Two squares off the mirror plane x = 0 sharing the border x = 110, their seam switched
    // on: the seam edges read the mesh before the mirror, the hole step after it, when the
    // mirrored copy has brought four holes of its own.
    const Vector a(10, 10, 0), b(110, 10, 0), c(110, 110, 0), d(10, 110, 0);
    const Vector e(210, 10, 0), f(210, 110, 0);
    AddPatch({{a, b}, {b, c}, {c, d}, {d, a}}, 4, 4);
    AddPatch({{b, e}, {e, f}, {f, c}, {b, c}}, 4, 4);
    Settings().SetBool(MULTIPATCH_SEAMS, true);
    ASSERT_TRUE(Build());
    ASSERT_EQ(Settings().GetInt32(MULTIPATCH_SEAM_COUNT), 1);
    Settings().SetBool(MultiPatchSeamId(MULTIPATCH_SEAM_ENABLE, 0), true);
    // Mode 1 sends no command, so the polygon counts below come from the patches and the mirror
    // alone.
    Settings().SetInt32(MULTIPATCH_SEAM_MODE, 1);
    Settings().SetInt32(MULTIPATCH_MIRROR_PLANE, 1);
    for (const Bool mirror : {false, true})
    {
        SCOPED_TRACE(mirror ? "mirrored" : "not mirrored");
        Settings().SetBool(MULTIPATCH_MIRROR, mirror);
        MeshPtr mesh = Build();
        ASSERT_TRUE(mesh);
        // Two patches of 16 polygons give 32, and the mirror doubles them to 64. Lying at x = 10
        // and beyond, the patches do not touch their copy, so the holes double from 4 to 8 as
        // well.
        EXPECT_EQ(mesh->GetPolygonCount(), mirror ? 64 : 32);
        EXPECT_EQ(Settings().GetInt32(MULTIPATCH_HOLE_COUNT), mirror ? 8 : 4);
        EXPECT_GT(mesh->GetEdgeS()->GetCount(), 0);
    }
}

TEST_F(MeshBuildTest, ThreeBorderAndPolygonChildrenMergeInOrder)
{
    AddLeftTriangle(4);
    // The strip stands between the triangles in child order but has no borders, so the one seam
    // must still be found between the first and the third child.
    AddStrip(3);
    AddRightTriangle(4);
    MeshPtr mesh = Build();
    ASSERT_TRUE(mesh);
    // Two three-quad triangles of 19 points sharing 5, and the strip's 8.
    EXPECT_EQ(mesh->GetPointCount(), 19 + 19 - 5 + 8);
    EXPECT_EQ(Settings().GetInt32(MULTIPATCH_SEAM_COUNT), 1);
}

// The merge's point UVW array is not cleared up front: each object clears its own share, so
// the result is the same whatever the memory held before. A triangle child, a polygon child
// and a weld show it.
TEST_F(MeshBuildTest, TheMergeWritesEveryElementOfTheResult)
{
    AddLeftTriangle(4);
    AddStrip(3);
    AddRightTriangle(4);
    Evaluate();
    ObjectPtr clone = Clone();
    std::vector<UChar> bytes[2];
    const UChar fills[2] = {0x00, 0x47}; // 0x47...: a double far from every point
    for (Int32 k = 0; k < 2; ++k)
    {
        // Filled again before each build, so that memory the merge takes over holds 0x00 in one
        // run and 0x47 in the other. Both runs read the same clone, so an element left unwritten
        // shows up as a difference in the bytes.
        FillFreedBlocks(fills[k]);
        Int32 error = 0;
        MeshPtr mesh(BuildMultiPatchMesh(&doc, multipatch, clone.get(), nullptr, error));
        ASSERT_TRUE(mesh);
        EXPECT_EQ(MeshFaults(*mesh, true), std::vector<std::string>());
        bytes[k] = MeshBytes(*mesh);
    }
    // Two empty results would compare equal and prove nothing.
    EXPECT_FALSE(bytes[0].empty());
    EXPECT_EQ(bytes[0], bytes[1]);
}

TEST_F(MeshBuildTest, ABreakOrAMissingBorderChildEndTheBuild)
{
    AddPair();
    BaseThread thread;
    // Set before the build starts, so the build must notice it at a check of its own and give the
    // stopped code instead of a half-made mesh.
    thread.SetBreak(true);
    Int32 error = 0;
    EXPECT_FALSE(Build(error, &thread));
    EXPECT_EQ(error, MULTIPATCH_ERROR_STOPPED);

    Evaluate();
    ObjectPtr clone = Clone();
    BaseObject* border = multipatch->GetDown()->GetDownLast();
    // Freed after the clone is made: the clone is still whole and only the live patch lacks a
    // border, which is the difference the build has to find.
    BaseObject::Free(border);
    error = 0;
    EXPECT_EQ(BuildMultiPatchMesh(&doc, multipatch, clone.get(), nullptr, error), nullptr);
    EXPECT_EQ(error, MULTIPATCH_ERROR_BORDER_CHILDREN);
}

TEST_F(MeshBuildTest, EveryFailedAllocationFailsCleanly)
{
    AddPair();
    AddStrip(2);
    Evaluate();
    ObjectPtr clone = Clone();
    for (Int64 n = 1;; ++n)
    {
        ASSERT_LT(n, 10000) << "the build never ran out of allocations to fail";
        // A failed build can switch these settings off. Without setting them again, later rounds
        // would run a shorter build and leave its UVW and seam allocations untested.
        Settings().SetBool(MULTIPATCH_UVW, true);
        Settings().SetBool(MULTIPATCH_SEAMS, true);
        HostClearMessageDialogs();
        const Int64 live = HostLiveBlocks();
        const Int64 before = HostAllocationCount();
        HostFailAllocationAt(n);
        Int32 error = 0;
        MeshPtr mesh(BuildMultiPatchMesh(&doc, multipatch, clone.get(), nullptr, error));
        HostFailAllocationAt(0);
        // Counted before the checks below, which may allocate too. If fewer than n allocations
        // were made, the failure never happened and the loop has covered the whole build.
        const Bool reachedFailure = HostAllocationCount() - before >= n;
        // A mesh does not end the loop: a build may get through although one allocation failed,
        // and then the mesh must be without faults and the code 0.
        if (mesh)
        {
            EXPECT_EQ(error, 0) << n;
            EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>()) << n;
        }
        else
        {
            // 0 is allowed because some failed allocations report by message box alone.
            const Int32 codes[] = {0, MULTIPATCH_ERROR_OFFSET_TABLE, MULTIPATCH_ERROR_UVW_TAG};
            EXPECT_NE(std::find(std::begin(codes), std::end(codes), error), std::end(codes))
                << n << ": error " << error;
            EXPECT_LE(HostMessageDialogTexts().size(), 1u) << n;
        }
        // The mesh has to go before the live blocks are compared, or its own blocks would count as
        // a leak.
        mesh.reset();
        EXPECT_EQ(HostLiveBlocks(), live) << n;
        if (!reachedFailure)
            break;
    }
}
