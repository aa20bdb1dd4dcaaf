// Scene files (docs/scene-format.md): a JSON object tree read into a new document.
#pragma once

#include "scene_error.h"

#include "host/document.h"

#include <memory>
#include <string>

struct DocumentFree
{
    void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentFree>;

// Reads the scene file at path: the objects in file order with their names, matrices,
// geometry and parameters, then the links by name, then the active objects. Null with
// error set when the file cannot be read, is not JSON (error.where: the byte offset) or holds
// malformed or unknown input (error.where: its JSON path). Plug-in object types must be
// registered before.
DocumentPtr ReadSceneFile(const std::string& path, SceneError& error);
// The same for the text of a scene file.
DocumentPtr ReadSceneText(const std::string& text, SceneError& error);
