// Views and shapes for the tests of the stand-in host's viewport: a perspective view and every
// side view, translations, and a square mesh.
#pragma once

#include "host_ptrs.h"

#include "host/host.h"

#include <functional>
#include <vector>

inline const Vector kRed(1, 0, 0);

Matrix Translation(const Vector& off);

struct ViewCase
{
    const char* name;
    std::function<void(BaseView&)> setUp;
};

// A perspective view and each side view, looking at points around (10, -5, 3).
std::vector<ViewCase> AllViews();

// A square of side 2 * half in the plane z = 0 of its matrix, as one quad.
MeshPtr Square(Float half, const Matrix& mg);
