/*
 * Checks a mesh in a fixed order and gathers one text line per fault: array sanity, points,
 * polygon corners, edges, then UV records. The polygon pass also tallies how often and in which
 * direction each edge is used, and the edge check reads that tally once all polygons are in. All
 * checks write to one capped list, so faults found early can crowd out later ones. The polygon
 * object overload only wraps its arrays in a view and runs the same checks.
 */
#include "mesh_validator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <utility>

namespace
{

// Reports are cut short after this many lines: one fault usually repeats everywhere.
constexpr size_t kMaxFaults = 20;

class FaultList
{
  public:
    template <typename... Parts> void Add(const Parts&... parts)
    {
        // Tested before formatting, so a badly broken mesh costs no string building past the
        // limit.
        if (faults_.size() >= kMaxFaults)
            return;
        std::ostringstream line;
        (line << ... << parts);
        faults_.push_back(line.str());
    }
    // Moves the lines out, so this is the last call on a list.
    std::vector<std::string> Take() { return std::move(faults_); }

  private:
    std::vector<std::string> faults_;
};

bool Finite(const Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The corners of a polygon in order: three for a triangle, four for a quad.
std::vector<Int32> Corners(const CPolygon& p)
{
    // The repeated fourth index of a triangle is dropped here; otherwise the corner check would
    // call every triangle degenerate.
    if (p.IsTriangle())
        return {p.a, p.b, p.c};
    return {p.a, p.b, p.c, p.d};
}

void CheckPoints(const MeshView& mesh, FaultList& faults)
{
    for (Int32 i = 0; i < mesh.pointCount; ++i)
        if (!Finite(mesh.points[i]))
            faults.Add("point ", i, " is not finite");
}

// Answers whether every index of polygon p names a point and none repeats.
bool CheckCorners(const MeshView& mesh, Int32 p, const std::vector<Int32>& corners,
                  FaultList& faults)
{
    bool sound = true;
    for (size_t i = 0; i < corners.size(); ++i)
    {
        // An index equal to pointCount is already out of range. Checking goes on after a fault, so
        // one polygon can add several lines.
        if (corners[i] < 0 || corners[i] >= mesh.pointCount)
        {
            faults.Add("polygon ", p, " names point ", corners[i], " of ", mesh.pointCount);
            sound = false;
        }
        // Comparing with earlier corners only reports each equal pair once: 0, 1, 1, 3 gives a
        // single line for point 1.
        for (size_t j = 0; j < i; ++j)
            if (corners[i] == corners[j])
            {
                faults.Add("polygon ", p, " is degenerate: point ", corners[i], " twice");
                sound = false;
            }
    }
    return sound;
}

// Directed uses of each undirected edge, keyed by (low, high).
struct EdgeUses
{
    Int32 forward = 0;  // low -> high
    Int32 backward = 0; // high -> low
};

// The map is ordered, so edges are reported by ascending low point, then high point. More than two
// uses is tested first, so such an edge gets one line and no remark on direction.
void CheckEdges(const std::map<std::pair<Int32, Int32>, EdgeUses>& edges, FaultList& faults)
{
    for (const auto& [edge, uses] : edges)
    {
        const Int32 total = uses.forward + uses.backward;
        if (total > 2)
            faults.Add("edge ", edge.first, "-", edge.second, " is used by ", total, " polygons");
        else if (total == 2 && (uses.forward != 1 || uses.backward != 1))
            faults.Add("edge ", edge.first, "-", edge.second,
                       " is shared by two polygons running the same way");
    }
}

void CheckUvs(const MeshView& mesh, bool requireUvs, FaultList& faults)
{
    // Missing records count as a fault only if they are required and there is a polygon to need
    // them.
    if (!mesh.uvs)
    {
        if (requireUvs && mesh.polygonCount > 0)
            faults.Add("no UV records");
        return;
    }
    if (mesh.uvCount != mesh.polygonCount)
        faults.Add(mesh.uvCount, " UV records for ", mesh.polygonCount, " polygons");
    // Runs over the records present rather than the polygons, so a wrong count never reads past
    // the array.
    for (Int32 i = 0; i < mesh.uvCount; ++i)
    {
        const UVWStruct& uv = mesh.uvs[i];
        if (!Finite(uv.a) || !Finite(uv.b) || !Finite(uv.c) || !Finite(uv.d))
            faults.Add("UV record ", i, " is not finite");
    }
}

} // namespace

std::vector<std::string> MeshFaults(const MeshView& mesh, bool requireUvs)
{
    FaultList faults;
    // The later loops index the arrays by these counts, so a negative count or a missing array
    // ends the check here.
    if (mesh.pointCount < 0 || mesh.polygonCount < 0 || (mesh.pointCount > 0 && !mesh.points) ||
        (mesh.polygonCount > 0 && !mesh.polygons))
    {
        faults.Add("counts ", mesh.pointCount, " and ", mesh.polygonCount, " without arrays");
        return faults.Take();
    }
    CheckPoints(mesh, faults);
    std::map<std::pair<Int32, Int32>, EdgeUses> edges;
    for (Int32 p = 0; p < mesh.polygonCount; ++p)
    {
        const std::vector<Int32> corners = Corners(mesh.polygons[p]);
        // A faulty polygon adds no edges. A repeated point could give an edge from a point to
        // itself, and a bad index an edge to nowhere.
        if (!CheckCorners(mesh, p, corners, faults))
            continue;
        for (size_t i = 0; i < corners.size(); ++i)
        {
            const Int32 from = corners[i];
            const Int32 to = corners[(i + 1) % corners.size()];
            // The triangle 4, 1, 0 counts 4 -> 1 as backward on (1, 4), 1 -> 0 as backward on (0,
            // 1) and 0 -> 4 as forward on (0, 4).
            EdgeUses& uses = edges[{std::min(from, to), std::max(from, to)}];
            ++(from < to ? uses.forward : uses.backward);
        }
    }
    CheckEdges(edges, faults);
    CheckUvs(mesh, requireUvs, faults);
    return faults.Take();
}

std::vector<std::string> MeshFaults(const PolygonObject& mesh, bool requireUvs)
{
    // The view borrows the object's arrays, which is enough because it lasts only for this call.
    MeshView view;
    view.points = mesh.GetPointR();
    view.pointCount = mesh.GetPointCount();
    view.polygons = mesh.GetPolygonR();
    view.polygonCount = mesh.GetPolygonCount();
    if (const auto* tag = static_cast<const VariableTag*>(mesh.GetTag(Tuvw)))
    {
        view.uvs = static_cast<const UVWStruct*>(tag->GetDataAddressR());
        view.uvCount = tag->GetDataCount();
    }
    return MeshFaults(view, requireUvs);
}
