// Saved documents: a document written in the scene format so that it reads back exactly as
// its objects stored it (docs/scene-format.md, "Saved documents").
#pragma once

#include "host/scene/document.h"

#include <string>

// The text of doc as a saved document: its first member "document": 1, then the objects in
// tree order, each with a "ref" (1, 2, ... in tree order), its type, name, local matrix,
// generator switch, geometry (with a polygon object's selections that select anything),
// every container entry in order with its type, its tags and its children; the active
// objects by ref in selection order; the tool. Links are written by ref ({"link": null} when
// the target is no object of doc), floats in their shortest form that reads back as the same
// double. False with the reason (the object named) for an object of a type scene files do
// not name, a tag other than Phong and UVW, a value the format cannot hold (none, a custom
// type other than the curve, a link inside a nested container) or a number that is not
// finite.
bool WriteDocumentText(const BaseDocument& doc, std::string& text, std::string& error);

// What the host does to store doc: MSG_DOCUMENT_STORE (DOCUMENT_STORE_SAVE) to every object,
// then the document's text (WriteDocumentText). False with the reason.
bool StoreDocument(BaseDocument& doc, std::string& text, std::string& error);

// Stores doc (StoreDocument) into the file at path, replacing it. False with the reason when
// the document cannot be written or the file cannot (nothing is written then).
bool SaveDocument(BaseDocument& doc, const std::string& path, std::string& error);
