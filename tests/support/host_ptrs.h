// Owning pointers for the host's documents and objects that tests allocate: each frees its
// object the host's way when it goes.
#pragma once

#include "host/scene/document.h"
#include "host/scene/object.h"
#include "host/splines/spline.h"

#include <memory>

struct DocumentDeleter
{
    void operator()(BaseDocument* doc) const { BaseDocument::Free(doc); }
};
using DocumentPtr = std::unique_ptr<BaseDocument, DocumentDeleter>;

// Frees an object of any type, with its children and tags.
struct ObjectDeleter
{
    void operator()(BaseObject* op) const { BaseObject::Free(op); }
};
using ObjectPtr = std::unique_ptr<BaseObject, ObjectDeleter>;
using MeshPtr = std::unique_ptr<PolygonObject, ObjectDeleter>;
using SplinePtr = std::unique_ptr<SplineObject, ObjectDeleter>;
