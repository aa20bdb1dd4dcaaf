// The objects of a document by name. Scene files refer to objects by name (links, the
// active objects, actions, --params), so a name must pick exactly one object to be usable;
// NAME#N picks the N-th object named NAME where names repeat.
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
    // The one object named name. When no object carries name itself and it ends in #N (N a
    // positive integer), the N-th object in tree order named by what comes before. Null with
    // the reason in problem when no object or more than one carries the name, or there are
    // fewer than N.
    BaseObject* FindUnique(const std::string& name, std::string& problem) const;

  private:
    void Add(BaseObject* first);
    // The N-th object named as name before its "#N"; null when name has no such ending.
    BaseObject* FindNumbered(const std::string& name, std::string& problem) const;

    std::map<std::string, std::vector<BaseObject*>> objects_;
};
