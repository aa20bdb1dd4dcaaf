// How a scene file refers to an object: by name (NameIndex's rules, NAME#N included) or, as
// saved documents do, by the number its "ref" member gives the object.
#pragma once

#include "json_values.h"
#include "name_index.h"

#include <map>
#include <string>

struct LinkTarget
{
    std::string name;
    Int32 ref = 0; // > 0: the object of that ref, in place of the name
};

// A name (a string) or {"ref": N} with N >= 1. False with the place and the reason otherwise.
bool ReadLinkTarget(const Json& value, const JsonPath& at, LinkTarget& out, SceneError& error);

// The objects of a document that was just read, by name and by ref.
class ObjectFinder
{
  public:
    ObjectFinder(const BaseDocument& doc, const std::map<Int32, BaseObject*>& refs)
        : names_(doc), refs_(refs)
    {
    }
    // The object target picks; null with the reason in problem.
    BaseObject* Find(const LinkTarget& target, std::string& problem) const;
    const NameIndex& Names() const { return names_; }

  private:
    NameIndex names_;
    const std::map<Int32, BaseObject*>& refs_;
};
