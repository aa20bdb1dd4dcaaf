/*
 * Sizes the viewport at once but aims it on the first successful Aim, whose framing then stays;
 * after a failure the next call tries again.
 */
#include "runner_view.h"

RunnerView::RunnerView(const CameraSpec& camera, Int32 width, Int32 height) : camera_(camera)
{
    // Width alone decides: with width 0 a given height is ignored.
    const bool sized = width > 0;
    view_.SetViewSize(sized ? width : camera.width, sized ? height : camera.height);
}

bool RunnerView::Aim(const BaseDocument& doc, SceneError& error)
{
    if (aimed_)
        return true;
    if (!AimView(camera_, ComputeSceneBounds(doc), view_, error))
        return false;
    aimed_ = true;
    return true;
}
