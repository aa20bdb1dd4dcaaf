// Scripted mouse drags on objects' handles: the "drags" member of a scene file and the
// --drag option, carried out in the runner's view as a user's mouse would.
#pragma once

#include "json_values.h"
#include "name_index.h"

#include "host/viewport/viewport.h"

#include <string>
#include <vector>

struct HandleDrag
{
    static constexpr Int32 kDefaultSteps = 10;

    Int32 x0 = 0, y0 = 0; // view pixels where the mouse is pressed
    Int32 x1 = 0, y1 = 0; // and where it is released
    Int32 qualifier = 0;  // QUALIFIER_SHIFT 1, QUALIFIER_CTRL 2
    Int32 steps = kDefaultSteps;
    std::string object; // empty: the active object when the drag starts
    std::string origin; // where the drag was given ("drags[1]", "--drag 1,2:3,4")
};

// Reads {"from": [x, y], "to": [x, y], "qualifier": Q, "steps": N, "object": NAME} ("from"
// and "to" required) into drag. False with the place for an unknown member, a coordinate that
// is not a 32-bit integer, a qualifier outside [0, 3] or steps outside [1, kMaxDragSteps].
bool ReadHandleDrag(const Json& value, const JsonPath& at, HandleDrag& drag, SceneError& error);

// Reads [DRAG, ...] into drags, in order, each as ReadHandleDrag reads it; an object name must
// name exactly one object of names.
bool ReadHandleDrags(const Json& value, const JsonPath& at, const NameIndex& names,
                     std::vector<HandleDrag>& drags, SceneError& error);

// Carries out each drag in order with HostDragHandle on its object, which evaluates and draws
// the document into bd before and after every move. A drag that hits no handle is the user's
// miss, not a failure: "drag from X0,Y0 hit no handle" is appended to notes ("... moved no
// handle" when the object refused to move the handle it reported). False with the
// drag's origin and the reason when its object cannot be found (no object is active, or the
// name no longer names one object).
bool CarryOutDrags(BaseDocument& doc, BaseDraw& bd, const std::vector<HandleDrag>& drags,
                   std::vector<std::string>& notes, std::string& error);
