// The attribute manager: how the host shows an object's parameters, and what it does when the
// user presses a button, enters a value or drops an object onto a link there.
#pragma once

#include "host/resources/resource.h"
#include "host/scene/document.h"

// The elements the attribute manager shows for op: a fresh description filled by op's
// GetDDescription. False for an object without plug-in data, or when its GetDDescription
// answers false (description then holds what it added).
Bool HostDescribeObject(BaseObject* op, Description& description);

// The elements of description in the order the attribute manager shows them: each group
// followed by its members, recursively, in description order; elements whose group is not
// described stand at the top level in their place.
std::vector<const Description::Element*> HostAttributeOrder(const Description& description);

// Whether element shows enabled: op's GetDEnabling with the element's first-level id, its
// current value (nil when op holds none) and its settings. Objects without plug-in data show
// every element enabled.
Bool HostIsEnabled(BaseObject* op, const Description::Element& element);

// value limited as the attribute manager's field for an element with these settings limits
// it: an Int32 or Float raised to the minimum (DESC_MIN) and lowered to the maximum
// (DESC_MAX), where they are set. Other values stay as they are.
GeData HostLimitValue(const BaseContainer& settings, const GeData& value);

// The user presses the button element of op: MSG_DESCRIPTION_COMMAND with a
// DescriptionCommand of the element's id. The selection stays as it is. Answers what op's
// Message answers.
Bool HostPressButton(BaseObject* op, const DescID& element);

// The user enters value for parameter id of op: one undo step of op's document (op's
// container recorded before the change, UNDOTYPE_CHANGE_SMALL; no step outside a document)
// holds the value set and op's reaction to MSG_DESCRIPTION_POSTSETPARAMETER, sent after it.
// value is stored as given (limit it first with HostLimitValue). False when op refuses the
// value (nothing is sent then).
Bool HostSetParameterByUser(BaseObject* op, Int32 id, const GeData& value);

// The user drags dragged onto the link parameter id of op: MSG_DESCRIPTION_CHECKDRAGANDDROP
// with the parameter, dragged and a refusal as the answer. When op turns the answer into true
// the link to dragged is set as HostSetParameterByUser sets a value. Answers whether the link
// was set.
Bool HostDropOnLink(BaseObject* op, Int32 id, BaseList2D* dragged);
