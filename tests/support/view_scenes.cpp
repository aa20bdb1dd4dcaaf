/*
 * Supplies views and a mesh for view tests: one perspective case and one for each orthographic
 * projection, each holding a function that sets up the view it is given.
 */
#include "view_scenes.h"

Matrix Translation(const Vector& off)
{
    return Matrix(off, Vector(1, 0, 0), Vector(0, 1, 0), Vector(0, 0, 1));
}

std::vector<ViewCase> AllViews()
{
    std::vector<ViewCase> cases = {
        {"perspective", [](BaseView& v)
         { v.SetPerspective(HostCameraLookAt(Vector(300, 200, -400), Vector(10, -5, 3)), 1.0); }},
    };
    const char* names[] = {"left", "right", "front", "back", "top", "bottom"};
    // Relies on the projection constants being consecutive and in the order of names. The lambda
    // copies projection because it runs after the loop has moved on.
    for (Int32 projection = PROJECTION_LEFT; projection <= PROJECTION_BOTTOM; ++projection)
        cases.push_back({names[projection - PROJECTION_LEFT], [projection](BaseView& v)
                         { v.SetOrthographic(projection, Vector(10, -5, 3), 2.5); }});
    return cases;
}

MeshPtr Square(Float half, const Matrix& mg)
{
    MeshPtr mesh(PolygonObject::Alloc(4, 1));
    Vector* p = mesh->GetPointW();
    // The corners go round the edge, so polygon 0-1-2-3 doesn't cross itself; half is 50 for a
    // side of 100.
    p[0] = Vector(-half, -half, 0);
    p[1] = Vector(-half, half, 0);
    p[2] = Vector(half, half, 0);
    p[3] = Vector(half, -half, 0);
    mesh->GetPolygonW()[0] = CPolygon(0, 1, 2, 3);
    mesh->SetMg(mg);
    return mesh;
}
