// The objects of a document by name. Scene files refer to objects by name (links, the
// active objects, --params), so a name must pick exactly one object to be usable.
#pragma once

#include "host/scene/document.h"

#include <map>
#include <string>
#include <vector>

class NameIndex
{
  public:
    // Indexes every object of doc's tree (caches excluded).
    explicit NameIndex(const BaseDocument& doc);
    // The one object named name; null with the reason in problem when no object or more
    // than one carries the name.
    BaseObject* FindUnique(const std::string& name, std::string& problem) const;

  private:
    void Add(BaseObject* first);

    std::map<std::string, std::vector<BaseObject*>> objects_;
};
