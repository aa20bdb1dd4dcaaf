/*
 * Exports polygon caches as OBJ text. WriteObjFile collects pairs of generator and cache in one
 * walk of the tree, runs CheckFinite over the whole list, and only then opens the file and hands
 * the pairs to a single ObjWriter. That writer carries its vertex and UV counts from mesh to mesh,
 * because OBJ indices count through the whole file. CheckFinite and WriteMesh take the same matrix
 * and the same PolygonUvs, so the numbers written have been checked.
 */
#include "obj_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

// Closes the file when WriteObjFile leaves early; on the normal way out that function closes it
// itself to see the result.
struct FileClose
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// The shortest text that reads back as the same double.
std::string Number(Float value)
{
    // 32 characters are enough: the longest shortest form of a double has 24, as in
    // -2.2250738585072014e-308. to_chars adds no NUL, so the text ends at result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

// A generator and its polygon cache, as written.
struct CachedMesh
{
    const BaseObject* generator;
    const PolygonObject* mesh;
};

// The caches of first, its siblings and all their descendants, in tree order.
void CollectMeshes(const BaseObject* first, std::vector<CachedMesh>& meshes)
{
    for (const BaseObject* op = first; op; op = op->GetNext())
    {
        const BaseObject* cache = op->GetCache();
        // The type test is what makes the static_cast valid. An object without such a cache adds
        // nothing, but its children are still visited.
        if (cache && cache->GetType() == Opolygon)
            meshes.push_back({op, static_cast<const PolygonObject*>(cache)});
        CollectMeshes(op->GetDown(), meshes);
    }
}

// The UVW records of mesh when its UVW tag has one per polygon; null otherwise.
const UVWStruct* PolygonUvs(const PolygonObject& mesh)
{
    // A missing tag gives null here as well. The count must match because callers index the
    // records by polygon number; on a mismatch the mesh is written without UVs.
    const auto* tag = dynamic_cast<const VariableTag*>(mesh.GetTag(Tuvw));
    if (!tag || tag->GetDataCount() != mesh.GetPolygonCount())
        return nullptr;
    return static_cast<const UVWStruct*>(tag->GetDataAddressR());
}

bool IsFiniteUv(const Vector& uv)
{
    // z is left out, as the vt lines hold only x and y.
    return std::isfinite(uv.x) && std::isfinite(uv.y);
}

// Whether every number the OBJ would hold for cached is finite; otherwise the object and the
// first place that is not.
bool CheckFinite(const CachedMesh& cached, std::string& error)
{
    const std::string owner = "the cache of \"" + cached.generator->GetName().ToUtf8() + "\"";
    const Matrix mg = cached.generator->GetMg();
    const Vector* points = cached.mesh->GetPointR();
    for (Int32 i = 0; i < cached.mesh->GetPointCount(); ++i)
    {
        // Tested after the multiplication, since finite coordinates can still overflow in global
        // space.
        const Vector p = mg * points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        {
            error = owner + " has point " + std::to_string(i) +
                    " at a non-finite place in global space";
            return false;
        }
    }
    const UVWStruct* uvs = PolygonUvs(*cached.mesh);
    for (Int32 i = 0; uvs && i < cached.mesh->GetPolygonCount(); ++i)
    {
        const UVWStruct& uv = uvs[i];
        if (!IsFiniteUv(uv.a) || !IsFiniteUv(uv.b) || !IsFiniteUv(uv.c) || !IsFiniteUv(uv.d))
        {
            error = owner + " has a non-finite UV at polygon " + std::to_string(i);
            return false;
        }
    }
    return true;
}

class ObjWriter
{
  public:
    // Borrows the file, which must stay open while the writer is used.
    explicit ObjWriter(std::FILE* file) : file_(file) {}

    void WriteMesh(const CachedMesh& cached)
    {
        const PolygonObject& mesh = *cached.mesh;
        std::fprintf(file_, "o %s\n", cached.generator->GetName().ToUtf8().c_str());
        const Matrix mg = cached.generator->GetMg();
        const Vector* points = mesh.GetPointR();
        for (Int32 i = 0; i < mesh.GetPointCount(); ++i)
        {
            const Vector p = mg * points[i];
            std::fprintf(file_, "v %s %s %s\n", Number(p.x).c_str(), Number(p.y).c_str(),
                         Number(p.z).c_str());
        }
        const UVWStruct* uvs = PolygonUvs(mesh);
        const CPolygon* polygons = mesh.GetPolygonR();
        for (Int32 i = 0; i < mesh.GetPolygonCount(); ++i)
            WriteFace(polygons[i], uvs ? &uvs[i] : nullptr);
        // Raised only after the faces, whose indices start from the count before this mesh.
        vertexBase_ += mesh.GetPointCount();
    }

  private:
    // One face; with uvs, its corners' UVs first as vt lines.
    void WriteFace(const CPolygon& polygon, const UVWStruct* uvs)
    {
        const int corners = polygon.IsTriangle() ? 3 : 4;
        const Int32 indices[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
        if (uvs)
        {
            const Vector uv[4] = {uvs->a, uvs->b, uvs->c, uvs->d};
            // A triangle's fourth corner gets no vt line, which keeps the vt count in step with
            // uvBase_.
            for (int k = 0; k < corners; ++k)
                std::fprintf(file_, "vt %s %s\n", Number(uv[k].x).c_str(), Number(uv[k].y).c_str());
        }
        std::fputs("f", file_);
        for (int k = 0; k < corners; ++k)
        {
            // Polygon indices start at 0 in their own mesh, OBJ's at 1 in the file: after a mesh
            // of 8 points, index 0 becomes 8 + 0 + 1 = 9.
            const Int64 v = vertexBase_ + indices[k] + 1;
            if (uvs)
                std::fprintf(file_, " %lld/%lld", static_cast<long long>(v),
                             static_cast<long long>(uvBase_ + k + 1));
            else
                std::fprintf(file_, " %lld", static_cast<long long>(v));
        }
        std::fputs("\n", file_);
        // UVs are not shared between faces, so the count grows by the corners just written: after
        // one quad, a triangle uses 5, 6 and 7.
        if (uvs)
            uvBase_ += corners;
    }

    std::FILE* file_;
    Int64 vertexBase_ = 0;
    Int64 uvBase_ = 0;
};

} // namespace

bool WriteObjFile(const BaseDocument& doc, const std::string& path, std::string& error)
{
    std::vector<CachedMesh> meshes;
    CollectMeshes(doc.GetFirstObject(), meshes);
    // Checked before the file is opened, so that no partial file is left.
    for (const CachedMesh& cached : meshes)
        if (!CheckFinite(cached, error))
        {
            // The error on the right is still CheckFinite's reason, which is put behind the path.
            error = "cannot write " + path + ": " + error;
            return false;
        }
    FilePtr file(std::fopen(path.c_str(), "w"));
    if (!file)
    {
        error = "cannot write " + path;
        return false;
    }
    ObjWriter writer(file.get());
    for (const CachedMesh& cached : meshes)
        writer.WriteMesh(cached);
    // fclose writes out what is still buffered, so a full disk may show only there. release()
    // keeps FileClose from closing the file twice; if ferror already reports a failure, release()
    // is not reached and FileClose does the closing.
    if (std::ferror(file.get()) || std::fclose(file.release()) != 0)
    {
        error = "writing " + path + " failed";
        return false;
    }
    return true;
}
