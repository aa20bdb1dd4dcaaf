// Resources of a plug-in folder: strings per language, descriptions, bitmaps.
//
// The resource folder ("res") holds:
//   strings_<language>/strings.json   {"strings": {"<id>": "<text>", ...}}
//   description/<name>.json           {"id": <plug-in id>, "elements": [ ... ]}
//   dialogs/<id>.json                 {"id": <dialog id>, "gadgets": [ ... ]}
//   icons, as TIFF files
// docs/resources.md describes the files.
#pragma once

#include "host/core/descid.h"
#include "host/core/filename.h"
#include "host/data/container.h"

#include <map>
#include <memory>
#include <vector>

enum : Int32
{
    // Element data types of descriptions.
    DTYPE_NONE = 0,
    DTYPE_GROUP = 1,
    DTYPE_SEPARATOR = 2,
    DTYPE_BUTTON = 8,
    DTYPE_LONG = 15,
    DTYPE_REAL = 19,
    DTYPE_VECTOR = 23,
    DTYPE_STRING = 130,
    DTYPE_BASELISTLINK = 133,
    DTYPE_BOOL = 400006001,

    // Keys of an element's settings container.
    DESC_NAME = 1,
    DESC_SHORT_NAME = 2,
    DESC_MIN = 5,
    DESC_MAX = 6,
    DESC_STEP = 9,
    DESC_ANIMATE = 10,
    DESC_UNIT = 12,
    DESC_DEFAULT = 16,
    DESC_CUSTOMGUI = 21,
    DESC_HIDE = 15,
    DESC_SCALEH = 30,
    DESC_DTYPE = 40, // Int32: the element's data type (DTYPE_* or a custom type id)
};

// A parameter description: the elements shown for an object, each with its settings.
class Description
{
  public:
    struct Element
    {
        DescID id;
        BaseContainer settings;
        DescID group;
    };

    // Replaces the elements by those registered for plug-in id; false when there are none.
    Bool LoadDescription(Int32 id);
    // The settings of an element, or null when it is not described.
    BaseContainer* GetParameterI(const DescID& id);
    const BaseContainer* GetParameterI(const DescID& id) const;
    // Adds the element id with these settings to group, or, when an element of that id (first
    // level) is described already, gives that element the new id, settings and group in its
    // place; settings without a data type (DESC_DTYPE) take that of id's first level. So a
    // hidden static element becomes whatever the new settings describe. False when group
    // names an element id (not 0) that is no group of this description.
    Bool SetParameter(const DescID& id, const BaseContainer& settings, const DescID& group);
    // The data type of element id (first level), or DTYPE_NONE.
    Int32 GetDataType(Int32 id) const;
    const std::vector<Element>& GetElements() const { return elements_; }

    // Reads a description file; on failure null, with what is wrong with the file (a folder or
    // no regular file, malformed JSON, a malformed element) in *error.
    static std::unique_ptr<Description> LoadFile(const Filename& file, String* error);

  private:
    std::vector<Element> elements_;
};

// The description settings every element of data type id starts from: its data type
// (DESC_DTYPE). Empty for an id that is no data type a description can declare.
BaseContainer GetCustomDataTypeDefault(Int32 id);

// A plug-in's resource folder.
class GeResource
{
  public:
    // Reads the strings of the host's language (falling back to "en", then to any language
    // present, past languages without a strings file) and remembers the folder. False when the
    // folder has no strings file, or when the first one present is not a usable regular file;
    // that one is named with the reason in the host's console.
    Bool Init(const Filename& folder);
    void Free();
    Bool IsInitialized() const { return initialized_; }
    const Filename& GetFolder() const { return folder_; }
    // The string of id, or an empty string.
    String LoadString(Int32 id) const;
    // The description file of that name, or null.
    std::unique_ptr<Description> LoadDescription(const String& name) const;

  private:
    Bool initialized_ = false;
    Filename folder_;
    std::map<Int32, String> strings_;
};

// The description file of that name in the resource folders of the plug-ins that have set
// theirs up (the latest first), or null. A file that is there but unusable is named with the
// reason in the host's console, and the search goes on.
std::unique_ptr<Description> HostLoadPluginDescription(const String& name);

// One gadget of a dialog resource: its id, its kind (DTYPE_LONG, DTYPE_BOOL or DTYPE_STRING)
// and its label.
struct DialogGadget
{
    Int32 id = 0;
    Int32 type = DTYPE_NONE;
    String name;
};

// The gadgets of dialog resource id, in layout order, from the resource folders of the plug-ins
// that have set theirs up (the latest first). False when none has it; a file that is there but
// unusable is named with the reason in the host's console, and the search goes on.
Bool HostLoadDialogResource(Int32 id, std::vector<DialogGadget>& gadgets);

// The host's interface language (default "en").
String HostGetLanguage();
void HostSetLanguage(const String& code);
