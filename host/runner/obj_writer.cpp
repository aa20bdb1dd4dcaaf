#include "obj_writer.h"

#include <charconv>
#include <cstdio>
#include <memory>

namespace
{

struct FileClose
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// The shortest text that reads back as the same double.
std::string Number(Float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

class ObjWriter
{
  public:
    explicit ObjWriter(std::FILE* file) : file_(file) {}

    // The caches of first, its siblings and all their descendants, in tree order.
    void WriteTree(const BaseObject* first)
    {
        for (const BaseObject* op = first; op; op = op->GetNext())
        {
            const BaseObject* cache = op->GetCache();
            if (cache && cache->GetType() == Opolygon)
                WriteMesh(*op, static_cast<const PolygonObject&>(*cache));
            WriteTree(op->GetDown());
        }
    }

  private:
    void WriteMesh(const BaseObject& generator, const PolygonObject& mesh)
    {
        std::fprintf(file_, "o %s\n", generator.GetName().ToUtf8().c_str());
        const Matrix mg = generator.GetMg();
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
        vertexBase_ += mesh.GetPointCount();
    }

    // The UVW records of mesh when its UVW tag has one per polygon; null otherwise.
    static const UVWStruct* PolygonUvs(const PolygonObject& mesh)
    {
        const auto* tag = dynamic_cast<const VariableTag*>(mesh.GetTag(Tuvw));
        if (!tag || tag->GetDataCount() != mesh.GetPolygonCount())
            return nullptr;
        return static_cast<const UVWStruct*>(tag->GetDataAddressR());
    }

    // One face; with uvs, its corners' UVs first as vt lines.
    void WriteFace(const CPolygon& polygon, const UVWStruct* uvs)
    {
        const int corners = polygon.IsTriangle() ? 3 : 4;
        const Int32 indices[4] = {polygon.a, polygon.b, polygon.c, polygon.d};
        if (uvs)
        {
            const Vector uv[4] = {uvs->a, uvs->b, uvs->c, uvs->d};
            for (int k = 0; k < corners; ++k)
                std::fprintf(file_, "vt %s %s\n", Number(uv[k].x).c_str(), Number(uv[k].y).c_str());
        }
        std::fputs("f", file_);
        for (int k = 0; k < corners; ++k)
        {
            const Int64 v = vertexBase_ + indices[k] + 1;
            if (uvs)
                std::fprintf(file_, " %lld/%lld", static_cast<long long>(v),
                             static_cast<long long>(uvBase_ + k + 1));
            else
                std::fprintf(file_, " %lld", static_cast<long long>(v));
        }
        std::fputs("\n", file_);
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
    FilePtr file(std::fopen(path.c_str(), "w"));
    if (!file)
    {
        error = "cannot write " + path;
        return false;
    }
    ObjWriter(file.get()).WriteTree(doc.GetFirstObject());
    if (std::ferror(file.get()) || std::fclose(file.release()) != 0)
    {
        error = "writing " + path + " failed";
        return false;
    }
    return true;
}
