// The seam command of the edge selection: it answers true and leaves the mesh as it is.
#include "mesh_fixture.h"

#include "host/mesh/seam_command.h"

#include <gtest/gtest.h>

#include <set>

TEST(SeamCommandTest, ChangesNothingAndSucceeds)
{
    const MeshData mesh = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2, 2}}};
    MeshPtr op = MakeMesh(mesh);
    op->GetEdgeS()->Select(1);
    BaseContainer empty;
    HostClearModelingCommandLog();
    EXPECT_TRUE(RunCommand(MCOMMAND_SEAM, op.get(), &empty, MODELINGCOMMANDMODE::EDGESELECTION));
    EXPECT_EQ(Points(*op), mesh.points);
    EXPECT_EQ(Polygons(*op), mesh.polygons);
    EXPECT_EQ(op->GetEdgeS()->Elements(), (std::set<Int32>{1}));
    ASSERT_EQ(HostModelingCommandLog().size(), 1u);
    EXPECT_EQ(HostModelingCommandLog()[0].command, MCOMMAND_SEAM);
}
