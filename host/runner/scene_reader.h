// Scene files (docs/scene-format.md): a JSON object tree read into a new document.
#pragma once

#include "handle_drags.h"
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

// The viewport a scene file asks for: its "camera" (defaults when absent) and its scripted
// handle "drags", in file order.
struct SceneViewport
{
    CameraSpec camera;
    std::vector<HandleDrag> drags;
};

// The largest scene file read (64 MiB); a larger one is refused before it is read.
inline constexpr std::size_t kMaxSceneFileBytes = std::size_t{64} << 20;

// Reads the scene file at path: the objects in file order with their names, matrices,
// geometry and parameters, then the links by name, then the active objects, then the camera
// and the drags into viewport. Null with error set when the file cannot be read (it must be a
// regular file of at most kMaxSceneFileBytes), is not JSON
// (error.where: the byte offset) or holds malformed or unknown input (error.where: its JSON
// path). Plug-in object types must be registered before.
DocumentPtr ReadSceneFile(const std::string& path, SceneViewport& viewport, SceneError& error);
// The same for the text of a scene file.
DocumentPtr ReadSceneText(const std::string& text, SceneViewport& viewport, SceneError& error);
