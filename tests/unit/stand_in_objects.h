// Object types that later parts of the plug-in register (MultiPatch, SplineCage), registered
// here as plain objects so tests can build scenes with them.
#pragma once

#include "host/host.h"

#include "plugin_folder.h"

class StandInObjects
{
  public:
    // Registers the given plug-in ids as plain objects (needs no running plug-in).
    explicit StandInObjects(std::initializer_list<Int32> ids);
    ~StandInObjects();

  private:
    TestPluginFolder folder_;
    GeResource resource_;
};
