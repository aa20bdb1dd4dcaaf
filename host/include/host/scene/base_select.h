// A selection of elements (points, polygons, or edges numbered 4 x polygon + side) by index.
#pragma once

#include "host/core/types.h"

#include <set>

class BaseSelect
{
  public:
    // Each answers whether the selection holds the element afterwards (Select), or true.
    Bool Select(Int32 element);
    Bool Deselect(Int32 element);
    Bool DeselectAll();
    Bool IsSelected(Int32 element) const { return elements_.count(element) != 0; }
    // The number of selected elements.
    Int32 GetCount() const { return static_cast<Int32>(elements_.size()); }
    // The range-th run of consecutive selected elements (from 0, in rising order) as the
    // inclusive bounds a..b, cut at maxElement; false after the last run.
    Bool GetRange(Int32 range, Int32 maxElement, Int32* a, Int32* b) const;
    // Host internal: the selected elements in rising order.
    const std::set<Int32>& Elements() const { return elements_; }
    void Swap(BaseSelect& other) { elements_.swap(other.elements_); }

  private:
    std::set<Int32> elements_;
};
