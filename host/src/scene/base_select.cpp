#include "host/scene/base_select.h"

Bool BaseSelect::Select(Int32 element)
{
    elements_.insert(element);
    return true;
}

Bool BaseSelect::Deselect(Int32 element)
{
    elements_.erase(element);
    return true;
}

Bool BaseSelect::DeselectAll()
{
    elements_.clear();
    return true;
}

Bool BaseSelect::GetRange(Int32 range, Int32 maxElement, Int32* a, Int32* b) const
{
    Int32 run = -1;
    for (auto it = elements_.begin(); it != elements_.end() && *it <= maxElement;)
    {
        const Int32 first = *it;
        Int32 last = first;
        for (++it; it != elements_.end() && *it == last + 1 && *it <= maxElement; ++it)
            last = *it;
        if (++run == range)
        {
            *a = first;
            *b = last;
            return true;
        }
    }
    return false;
}
