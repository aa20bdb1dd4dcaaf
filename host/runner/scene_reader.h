// Scene files (docs/scene-format.md): a JSON object tree read into a new document, and saved
// documents, which are scene files that keep every value as their objects stored it.
#pragma once

#include "handle_drags.h"
#include "scene_actions.h"
#include "scene_camera.h"
#include "scene_error.h"

#include "host/scene/document.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct DocumentFree
{
    void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentFree>;

// What a scene file asks of the run besides its document: its "camera" (defaults when
// absent), its scripted handle "drags" and its "actions", in file order, and whether it is a
// saved document (its first member "document").
struct SceneRun
{
    CameraSpec camera;
    std::vector<HandleDrag> drags;
    std::vector<SceneAction> actions;
    bool savedDocument = false;
};

// The format number of saved documents, the value of their first member "document".
inline constexpr Int32 kSavedDocumentFormat = 1;

// The largest scene file read (64 MiB); a larger one is refused before it is read.
inline constexpr std::size_t kMaxSceneFileBytes = std::size_t{64} << 20;

// Reads the scene file at path: the objects in file order with their names, matrices,
// geometry, switches, parameters and tags, then the links by name or ref, then the active
// objects, the tool, and the camera, drags and actions into run. In a saved document each
// object's and tag's container holds exactly its "params" (what the object's Init or the
// geometry members stored is cleared first). Null with error set when the file cannot be read
// (it must be a regular file of at most kMaxSceneFileBytes), is not JSON (error.where: the
// byte offset) or holds malformed or unknown input (error.where: its JSON path). Plug-in
// object types must be registered before.
DocumentPtr ReadSceneFile(const std::string& path, SceneRun& run, SceneError& error);
// The same for the text of a scene file.
DocumentPtr ReadSceneText(const std::string& text, SceneRun& run, SceneError& error);
