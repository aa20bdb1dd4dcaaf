/*
 * Sets up a document with one patch object, gives it border splines, and runs the quad or triangle
 * build on copies of them. Each build gets fresh clones under a temporary root, and each mesh it
 * returns goes through the mesh checker. The allocation test repeats this cycle with a failure
 * planted one allocation later each time, and compares block counts around it.
 */
#include "patch_scene.h"

#include "mesh_validator.h"
#include "spline_through.h"

#include "corvella/corvella_ids.h"
#include "corvella/quad_build.h"
#include "corvella/triangle_build.h"
#include "main/plugin_ids.h"

#include <algorithm>
#include <string>
#include <vector>

PatchSceneTest::PatchSceneTest()
{
    // The plugin member is already constructed at this point, so the patch type can be allocated.
    patch = BaseObject::Alloc(ID_CORVELLA_OBJECT);
    doc.InsertObject(patch, nullptr, nullptr);
}

SplineObject* PatchSceneTest::AddBorder(const std::vector<Vector>& points, SPLINETYPE type,
                                        BaseObject* parent)
{
    SplineObject* spline = AllocSplineThrough(points, type);
    // Sent after the points are set and before the spline joins the document.
    spline->Message(MSG_UPDATE);
    BaseObject* under = parent ? parent : patch;
    doc.InsertObject(spline, under, under->GetDownLast());
    return spline;
}

void PatchSceneTest::AddSquareBorders()
{
    AddBorder({kCornerA, kCornerB});
    AddBorder({kCornerB, kCornerC});
    AddBorder({kCornerC, kCornerD});
    AddBorder({kCornerD, kCornerA});
}

void PatchSceneTest::AddTriangleBorders()
{
    AddBorder({kCornerA, kCornerB});
    AddBorder({kCornerB, kCornerD});
    AddBorder({kCornerD, kCornerA});
}

BaseObject* PatchSceneTest::AddParent(Int32 type)
{
    BaseObject* parent = BaseObject::Alloc(type);
    doc.InsertObject(parent, nullptr, nullptr);
    // The patch has to leave its old place in the document before it can be inserted under the
    // parent; its borders move along as its children.
    patch->Remove();
    doc.InsertObject(patch, parent, nullptr);
    return parent;
}

ObjectPtr PatchSceneTest::CloneBorders() const
{
    ObjectPtr root(BaseObject::Alloc(Onull));
    for (const BaseObject* child = patch->GetDown(); child; child = child->GetNext())
        static_cast<BaseObject*>(child->GetClone(COPYFLAGS_NONE))->InsertUnderLast(root.get());
    return root;
}

MeshPtr PatchSceneTest::BuildQuad(Int32& error, BaseThread* thread)
{
    const ObjectPtr clone = CloneBorders();
    MeshPtr mesh(BuildQuadPatch(&doc, patch, clone.get(), thread, error));
    if (mesh)
    {
        // Compared with an empty list rather than tested for emptiness, so a failure prints the
        // fault lines. A null mesh passes here, and the caller judges it by error.
        EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>());
    }
    return mesh;
}

MeshPtr PatchSceneTest::BuildTriangle(Int32& error, BaseThread* thread)
{
    const ObjectPtr clone = CloneBorders();
    MeshPtr mesh(BuildTrianglePatch(&doc, patch, clone.get(), thread, error));
    if (mesh)
    {
        EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>());
    }
    return mesh;
}

void PatchSceneTest::ExpectCleanAllocationFailures(PatchBuild build,
                                                   const std::vector<Int32>& codes)
{
    constexpr Int64 kMaxAllocations = 100000;
    // A first build leaves the borders the evaluators and length tables that the copies of
    // later builds share; blocks count from there.
    Int32 warmUpError = 0;
    // The temporary clones last until the end of this statement, so they outlive the build, and
    // the mesh is freed at once.
    MeshPtr(build(&doc, patch, CloneBorders().get(), nullptr, warmUpError));
    for (Int64 n = 1; n < kMaxAllocations; ++n)
    {
        // Taken before cloning and compared after both mesh and clone are freed, so it covers the
        // whole round.
        const Int64 live = HostLiveBlocks();
        ObjectPtr clone = CloneBorders();
        Int32 error = 0;
        // Counted after cloning, so that n refers to allocations of the build alone.
        const Int64 before = HostAllocationCount();
        HostFailAllocationAt(n);
        MeshPtr mesh(build(&doc, patch, clone.get(), nullptr, error));
        HostFailAllocationAt(0);
        // If a build makes 12 allocations, round 12 still reaches its failure (12 >= 12) and round
        // 13 does not (12 < 13), which ends the loop.
        const Bool reachedFailure = HostAllocationCount() - before >= n;
        // A mesh is accepted even when the allocation failed, provided that no error is set and
        // the mesh is sound.
        if (mesh)
        {
            EXPECT_EQ(error, 0) << n;
            EXPECT_EQ(MeshFaults(*mesh), std::vector<std::string>()) << n;
        }
        else
        {
            EXPECT_NE(std::find(codes.begin(), codes.end(), error), codes.end())
                << n << ": error " << error;
            EXPECT_EQ(Settings().GetInt32(PATCH_BORDER_COUNT), 0) << n;
        }
        // Remembered before the reset, since the last round must have produced a mesh.
        const Bool built = mesh != nullptr;
        mesh.reset();
        clone.reset();
        EXPECT_EQ(HostLiveBlocks(), live) << n;
        if (!reachedFailure)
        {
            EXPECT_TRUE(built);
            return;
        }
    }
    ADD_FAILURE() << "the build never ran out of allocations to fail";
}

UVWStruct PatchSceneTest::PolygonUv(const PolygonObject* mesh, Int32 p)
{
    const auto* tag = static_cast<const VariableTag*>(mesh->GetTag(Tuvw));
    UVWStruct uv;
    // Without a tag, or with p past its last record, the default record is returned. P must not be
    // negative.
    if (tag && p < tag->GetDataCount())
        UVWTag::Get(tag->GetDataAddressR(), p, uv);
    return uv;
}
