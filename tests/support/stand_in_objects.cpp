/*
 * Registers object types for tests against a description written to disk at run time. The
 * constructor makes the folder, writes the description and string files and only then initialises
 * the resource, whose state decides through IsReady whether Register does anything.
 */
#include "stand_in_objects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TestObjectTypes::TestObjectTypes(const char* description, const char* elements)
    : description_(description)
{
    std::string pattern = (fs::path(::testing::TempDir()) / "corvella-types-XXXXXX").string();
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards. On failure
    // folder_ stays empty, and the destructor then has nothing to remove.
    if (!mkdtemp(pattern.data()))
        return;
    folder_ = pattern;
    std::error_code ec;
    fs::create_directories(folder_ / "description", ec);
    fs::create_directories(folder_ / "strings_en", ec);
    std::ofstream(folder_ / "description" / (std::string(description) + ".json"))
        << R"({"elements": )" << elements << "}";
    std::ofstream(folder_ / "strings_en" / "strings.json") << R"({"strings": {}})";
    resource_.Init(Filename(String(folder_.string())));
}

TestObjectTypes::~TestObjectTypes()
{
    // Released while its files still exist, before the folder goes.
    resource_.Free();
    if (folder_.empty())
        return;
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

Bool TestObjectTypes::Register(Int32 id, const char* name, Int32 info, DataAllocator* alloc) const
{
    return IsReady() && RegisterObjectPlugin(id, name, info, alloc, description_, nullptr, 0);
}

namespace
{
class PlainObject : public ObjectData
{
  public:
    static NodeData* Alloc() { return NewObjClear<PlainObject>(); }
};
} // namespace

StandInObjects::StandInObjects(std::initializer_list<Int32> ids)
{
    for (Int32 id : ids)
        types_.Register(id, "stand-in", OBJECT_GENERATOR, PlainObject::Alloc);
}
