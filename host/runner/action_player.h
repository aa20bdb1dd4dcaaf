// Carries out a scene's actions on the document as the host does when a user does them.
#pragma once

#include "runner_view.h"
#include "scene_actions.h"
#include "scene_reader.h"

#include "host/gui/gui.h"
#include "host/resources/resource.h"

#include <string>
#include <vector>

enum class ActionOutcome
{
    Done,
    BadInput, // the action names a missing object, an unknown id or a value of the wrong type
    Failed,   // the host or the plug-in refused or failed what the action asked
};

class ActionPlayer
{
  public:
    // Works on doc, which a reload replaces, and on view, which a drag aims when it is not
    // aimed yet. Notes of what did not fail the run are appended to notes.
    ActionPlayer(DocumentPtr& doc, RunnerView& view, std::vector<std::string>& notes)
        : doc_(doc), view_(view), notes_(notes)
    {
    }

    // Carries out actions in order; after each the document is evaluated and, once the view
    // is aimed, drawn. Stops at the first that does not succeed, with its place and the reason
    // in error.
    ActionOutcome Play(const std::vector<SceneAction>& actions, std::string& error);

  private:
    ActionOutcome Carry(const SceneAction& action);
    ActionOutcome Press(const SceneAction& action);
    ActionOutcome Set(const SceneAction& action);
    ActionOutcome Drop(const SceneAction& action);
    ActionOutcome Create(const SceneAction& action);
    ActionOutcome Select(const SceneAction& action);
    ActionOutcome Command(const SceneAction& action);
    ActionOutcome Drag(const SceneAction& action);
    ActionOutcome Message(const SceneAction& action);
    ActionOutcome Move(const SceneAction& action);
    ActionOutcome Delete(const SceneAction& action);
    ActionOutcome DeletePoint(const SceneAction& action, BaseObject& op);
    ActionOutcome Enable(const SceneAction& action);
    ActionOutcome Copy(const SceneAction& action);
    // op as a spline with a point index: null with the reason recorded otherwise.
    SplineObject* SplineWithPoint(BaseObject& op, const SceneAction& action, const char* verb);
    ActionOutcome UndoOrRedo(const SceneAction& action);
    ActionOutcome Save(const SceneAction& action);
    ActionOutcome Reload(const SceneAction& action);
    ActionOutcome Tool(const SceneAction& action);
    ActionOutcome MouseOrClick(const SceneAction& action);
    ActionOutcome Dialog(const SceneAction& action);
    // Delivers the dialog action's values to the open panel of its tool, each typed as its
    // gadget is.
    ActionOutcome ChangeGadgets(const SceneAction& action, GeDialog& panel);

    // The object name picks now; null with the reason recorded for at.
    BaseObject* Find(const std::string& name, const JsonPath& at);
    // op's attribute manager view into description, and its element id; null with the
    // reason recorded (bad input for an object without parameters or an id it does not show).
    const Description::Element* Element(BaseObject& op, Int32 id, const JsonPath& at,
                                        Description& description, ActionOutcome& outcome);
    ActionOutcome Bad(const JsonPath& at, const std::string& what);
    ActionOutcome Fail(const JsonPath& at, const std::string& what);

    DocumentPtr& doc_;
    RunnerView& view_;
    std::vector<std::string>& notes_;
    std::string error_;
};
