/*
 * Registers bare object types under the ids a test passes, after writing the small resource folder
 * that the registrations need.
 */
#include "stand_in_objects.h"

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
    folder_.WriteFile("standin/strings_en/strings.json", R"({"strings": {}})");
    folder_.WriteFile("standin/description/Ostandin.json", R"({"elements": []})");
    resource_.Init(Filename(String((folder_.Path() / "standin").string())));
    for (Int32 id : ids)
        RegisterObjectPlugin(id, "stand-in", OBJECT_GENERATOR, PlainObject::Alloc, "Ostandin",
                             nullptr, 0);
}

StandInObjects::~StandInObjects()
{
    // Freed in the destructor body, so the folder the resource was read from still exists.
    resource_.Free();
}
