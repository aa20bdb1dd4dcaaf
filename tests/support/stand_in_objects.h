// Object types that tests register themselves, and the object type that a later part of the
// plug-in registers (SplineCage), registered here as a plain object so tests can build scenes
// with it.
#pragma once

#include "host/host.h"

#include <filesystem>
#include <initializer_list>

// A throwaway resource folder with one description (empty, or of the given elements: a JSON
// array as in description files), set up among the host's resources, under which tests
// register object types of their own. Each instance takes a folder of its
// own, as tests run in processes side by side. The registrations outlive it: the registry is
// cleared by whoever owns it.
class TestObjectTypes
{
  public:
    explicit TestObjectTypes(const char* description, const char* elements = "[]");
    ~TestObjectTypes();
    TestObjectTypes(const TestObjectTypes&) = delete;
    TestObjectTypes& operator=(const TestObjectTypes&) = delete;

    // Whether the folder and its resource were set up.
    Bool IsReady() const { return resource_.IsInitialized(); }
    // Registers id as an object type that alloc makes, with the folder's description.
    Bool Register(Int32 id, const char* name, Int32 info, DataAllocator* alloc) const;

  private:
    std::filesystem::path folder_;
    String description_;
    GeResource resource_;
};

class StandInObjects
{
  public:
    // Registers the given plug-in ids as plain objects (needs no running plug-in).
    explicit StandInObjects(std::initializer_list<Int32> ids);

  private:
    TestObjectTypes types_{"Ostandin"};
};
