/*
 * Reads a link and looks its object up, a ref of 0 meaning "by name", which is why ReadLinkTarget
 * refuses refs below 1.
 */
#include "link_target.h"

bool ReadLinkTarget(const Json& value, const JsonPath& at, LinkTarget& out, SceneError& error)
{
    if (value.is_string())
        return ReadString(value, at, out.name, error);
    const Json* ref = value.is_object() ? FindMember(value, "ref") : nullptr;
    // The size test refuses {"ref": 2, "name": "A"}, whose second member would otherwise be
    // ignored.
    if (!ref || value.size() != 1)
        return error.Fail(at, "expected an object's name or {\"ref\": N}");
    if (!ReadInt32(*ref, at.Key("ref"), out.ref, error))
        return false;
    return out.ref >= 1 || error.Fail(at.Key("ref"), "expected a ref of 1 or more, found " +
                                                         std::to_string(out.ref));
}

BaseObject* ObjectFinder::Find(const LinkTarget& target, std::string& problem) const
{
    if (target.ref == 0)
        return names_.FindUnique(target.name, problem);
    const auto it = refs_.find(target.ref);
    if (it != refs_.end())
        return it->second;
    problem = "no object has ref " + std::to_string(target.ref);
    return nullptr;
}
