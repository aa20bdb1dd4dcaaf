/*
 * Works on an object's parameter description: fetches it, puts its elements in display order,
 * limits values, and carries out user actions such as pressing a button, editing a value or
 * dropping an object on a link. Questions about the description go to the object's NodeData, while
 * user actions reach the object as messages. A drop ends in the same path as an ordinary edit, so
 * it gets the same undo step and follow-up message.
 */
#include "host/gui/attribute_manager.h"

#include "host/plugins/plugins.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{

// Appends element and, for a group, its members (recursively) to order.
void AppendWithMembers(const Description::Element& element,
                       const std::multimap<Int32, const Description::Element*>& members,
                       std::vector<const Description::Element*>& order,
                       std::vector<const Description::Element*>& placed)
{
    // Elements are compared by address, and each is marked as placed before its members are
    // visited. That stops the recursion if groups contain each other.
    if (std::find(placed.begin(), placed.end(), &element) != placed.end())
        return;
    placed.push_back(&element);
    order.push_back(&element);
    // Only ids of groups are keys in members, so for a plain element this range is normally empty
    // and the recursion ends.
    const auto [first, last] = members.equal_range(element.id[0].id);
    for (auto it = first; it != last; ++it)
        AppendWithMembers(*it->second, members, order, placed);
}

Bool IsGroup(const Description& description, Int32 id)
{
    return description.GetDataType(id) == DTYPE_GROUP;
}

} // namespace

Bool HostDescribeObject(BaseObject* op, Description& description)
{
    NodeData* data = op ? op->GetNodeData() : nullptr;
    if (!data)
        return false;
    Int32 flags = DESCFLAGS_DESC_NONE;
    return data->GetDDescription(op, &description, flags);
}

// Returns pointers into description, which must outlive the result and stay unchanged. For
// elements listed as 10 (in group 1), 1 (a group) and 20 (no group), the first loop files 10 under
// 1; the second skips 10, places 1 followed by 10, then 20.
std::vector<const Description::Element*> HostAttributeOrder(const Description& description)
{
    // Members by group id, in description order (a multimap keeps the order of equal keys).
    std::multimap<Int32, const Description::Element*> members;
    for (const Description::Element& element : description.GetElements())
        if (element.group.GetDepth() > 0 && IsGroup(description, element.group[0].id))
            members.emplace(element.group[0].id, &element);

    std::vector<const Description::Element*> order;
    std::vector<const Description::Element*> placed;
    for (const Description::Element& element : description.GetElements())
    {
        // An element whose parent id is not a group in this description is treated as top level;
        // otherwise it would never be reached.
        const bool topLevel =
            element.group.GetDepth() == 0 || !IsGroup(description, element.group[0].id);
        if (topLevel)
            AppendWithMembers(element, members, order, placed);
    }
    return order;
}

Bool HostIsEnabled(BaseObject* op, const Description::Element& element)
{
    NodeData* data = op ? op->GetNodeData() : nullptr;
    // Without node data there is nothing to ask, so the element counts as enabled.
    if (!data)
        return true;
    GeData value;
    op->GetParameter(DescID(element.id[0].id), value);
    return data->GetDEnabling(op, element.id, value, DESCFLAGS_ENABLE_NONE, &element.settings);
}

// Either limit may be absent. The maximum is applied last, so it wins if the two conflict. Types
// other than real and integer pass through unchanged.
GeData HostLimitValue(const BaseContainer& settings, const GeData& value)
{
    const GeData* min = settings.GetDataPointer(DESC_MIN);
    const GeData* max = settings.GetDataPointer(DESC_MAX);
    if (value.GetType() == DA_REAL)
    {
        Float v = value.GetFloat();
        if (min && v < min->GetFloat())
            v = min->GetFloat();
        if (max && v > max->GetFloat())
            v = max->GetFloat();
        return GeData(v);
    }
    if (value.GetType() == DA_LONG)
    {
        // Compared as Floats: the limits are Floats, and every Int32 is one exactly.
        Float v = static_cast<Float>(value.GetInt32());
        // Rounds inwards so the integer stays within fractional limits: with limits 0.5 and 3.7, 0
        // becomes 1 and 9 becomes 3.
        if (min && v < min->GetFloat())
            v = std::ceil(min->GetFloat());
        if (max && v > max->GetFloat())
            v = std::floor(max->GetFloat());
        // Limits may lie outside the Int32 range, and casting such a Float would be undefined
        // behaviour.
        return GeData(static_cast<Int32>(std::clamp(v, -2147483648.0, 2147483647.0)));
    }
    return value;
}

Bool HostPressButton(BaseObject* op, const DescID& element)
{
    if (!op)
        return false;
    DescriptionCommand command;
    command._descId = element;
    return op->Message(MSG_DESCRIPTION_COMMAND, &command);
}

Bool HostSetParameterByUser(BaseObject* op, Int32 id, const GeData& value)
{
    if (!op)
        return false;
    BaseDocument* doc = op->GetDocument();
    if (doc)
    {
        doc->StartUndo();
        // Recorded before the parameter changes, so that undo has the old state to return to.
        doc->AddUndo(UNDOTYPE_CHANGE_SMALL, op);
    }
    const Bool set = op->SetParameter(DescID(id), value);
    if (set)
    {
        DescriptionPostSetValue posted;
        posted._descId = DescID(id);
        // Sent only after a successful set and while the undo step is still open, so changes the
        // object makes in response can join the same step.
        op->Message(MSG_DESCRIPTION_POSTSETPARAMETER, &posted);
    }
    // Runs on failure too, to balance StartUndo.
    if (doc)
        doc->EndUndo();
    return set;
}

Bool HostDropOnLink(BaseObject* op, Int32 id, BaseList2D* dragged)
{
    if (!op || !dragged)
        return false;
    DescriptionCheckDragAndDrop check;
    check._descId = DescID(id);
    check._element = dragged;
    // Starts as a refusal: the object has to set this to true while handling the message, or the
    // drop is rejected.
    check._result = false;
    op->Message(MSG_DESCRIPTION_CHECKDRAGANDDROP, &check);
    if (!check._result)
        return false;
    BaseLink link;
    link.SetLink(dragged);
    return HostSetParameterByUser(op, id, GeData(link));
}
