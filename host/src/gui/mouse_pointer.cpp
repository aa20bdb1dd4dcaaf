/*
 * Keeps each pointer shape passed in, in call order until cleared, and reports each as a "pointer"
 * event with the number as text.
 */
#include "host/gui/mouse_pointer.h"

#include "host/gui/console.h"
#include "recorded.h"

namespace
{

Recorded<Int32>& Shapes()
{
    static auto* shapes = new Recorded<Int32>;
    return *shapes;
}

} // namespace

void SetMousePointer(Int32 shape)
{
    Shapes().Add(shape);
    HostReportEvent("pointer", String::IntToString(shape));
}

std::vector<Int32> HostMousePointers()
{
    return Shapes().Values();
}

void HostClearMousePointers()
{
    Shapes().Clear();
}
