/*
 * Turns OBJ text into one indexed mesh and lends it out as a raw view for checking. The reader
 * goes through the text once: positions are stored as they come, while texture coordinates are
 * kept aside and copied into a face's UV record when that face is read. A vt line must therefore
 * stand before the faces that use it, and position indices are stored without a range check.
 */
#include "obj_mesh.h"

#include <sstream>

namespace
{

// One corner "v" or "v/vt" (1-based): false when it cannot be read; uv is set when the
// corner names a known texture coordinate.
bool ReadCorner(const std::string& text, const std::vector<Vector>& texCoords, Int32& index,
                Vector& uv, bool& hasUv)
{
    std::istringstream corner(text);
    long v = 0;
    if (!(corner >> v))
        return false;
    // OBJ counts from 1, so 3 becomes 2; a 0 becomes -1 and is kept.
    index = static_cast<Int32>(v - 1);
    long t = 0;
    // The tests run left to right: "5//2" passes the slash, then fails to read a number, and
    // counts as a corner without UV.
    hasUv = corner.get() == '/' && corner >> t && t >= 1 &&
            static_cast<std::size_t>(t) <= texCoords.size();
    if (hasUv)
        uv = texCoords[static_cast<std::size_t>(t) - 1];
    return true;
}

// One face of three or four corners; its UV record when every corner names one.
void ReadFace(std::istringstream& fields, const std::vector<Vector>& texCoords, ObjMesh& mesh)
{
    Int32 index[4] = {};
    Vector uv[4];
    int corners = 0;
    bool allUvs = true;
    std::string corner;
    while (fields >> corner)
    {
        bool hasUv = false;
        // A fifth corner or an unreadable one drops the whole face.
        if (corners == 4 || !ReadCorner(corner, texCoords, index[corners], uv[corners], hasUv))
            return;
        // One corner without UV is enough to leave out the face's UV record; its polygon is still
        // added.
        allUvs = allUvs && hasUv;
        ++corners;
    }
    if (corners < 3)
        return;
    if (corners == 3)
    {
        index[3] = index[2];
        uv[3] = uv[2];
    }
    mesh.polygons.emplace_back(index[0], index[1], index[2], index[3]);
    if (allUvs)
        mesh.uvs.emplace_back(uv[0], uv[1], uv[2], uv[3]);
}

} // namespace

MeshView ObjMesh::View() const
{
    // The view holds pointers into the vectors, so the mesh must outlive it and stay unchanged
    // meanwhile.
    MeshView view;
    view.points = points.data();
    view.pointCount = static_cast<Int32>(points.size());
    view.polygons = polygons.data();
    view.polygonCount = static_cast<Int32>(polygons.size());
    view.uvs = uvs.empty() ? nullptr : uvs.data();
    view.uvCount = static_cast<Int32>(uvs.size());
    return view;
}

ObjMesh ReadObjMesh(const std::string& text)
{
    ObjMesh mesh;
    std::vector<Vector> texCoords;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        Vector p;
        if (kind == "o")
            mesh.objects.push_back(line.substr(2));
        else if (kind == "v" && fields >> p.x >> p.y >> p.z)
            mesh.points.push_back(p);
        else if (kind == "vt" && fields >> p.x >> p.y)
            texCoords.push_back(p);
        else if (kind == "f")
            ReadFace(fields, texCoords, mesh);
    }
    return mesh;
}
