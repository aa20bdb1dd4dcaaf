// The runner's viewport: set up from the scene's camera the first time something needs it,
// framing the document as it is then.
#pragma once

#include "scene_camera.h"

#include "host/viewport/viewport.h"

#include <string>

class RunnerView
{
  public:
    // The view of camera at width x height, or at the camera's size when width is 0.
    RunnerView(const CameraSpec& camera, Int32 width, Int32 height);

    // Aims the view at doc (AimView with doc's bounds) unless it is aimed already. False
    // with the camera's place and the reason when it cannot be aimed.
    bool Aim(const BaseDocument& doc, SceneError& error);
    bool IsAimed() const { return aimed_; }
    BaseDraw& View() { return view_; }

  private:
    CameraSpec camera_;
    BaseDraw view_;
    bool aimed_ = false;
};
