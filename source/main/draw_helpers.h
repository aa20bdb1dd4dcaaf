// Small drawing helpers the objects and the select tool share: text in a built-in bitmap
// font, labels, display colours, and whether an object counts in the editor.
#pragma once

#include "host/host.h"

// Draws text in view pixels in bd's current pen, one point per set font pixel, so labels
// look the same everywhere. The font knows the digits, the capitals, '[', ']', '/' and '\'
// (both one stroke), '.', '-' and the space; the codes between '9' and 'A' (':' to '@') reuse
// the glyphs '3' to '9', and every other character draws nothing. Each character takes 6
// pixels: pos.x grows by 6 per character, pos.y and pos.z stay. Without bd nothing is drawn,
// but pos still advances.
void DrawText2D(const String& text, Vector& pos, BaseDraw* bd);

// Draws text in textColor on a filled box in boxColor, 11 pixels high and 6 pixels per
// character plus 3 wide, with its top left corner at pos. Leaves bd's pen at textColor.
// Without bd nothing happens.
void DrawLabel(const String& text, const Vector& pos, const Vector& textColor,
               const Vector& boxColor, BaseDraw* bd);

// Gives op a display colour, always used; a negative red component switches the display
// colour off instead. Without op nothing happens.
void SetObjectColor(BaseObject* op, const Vector& color);

// The colour to draw op in: its display colour when it has one switched on, else grey
// (0.6, 0.6, 0.6), also without op.
Vector GetObjectColor(const BaseObject* op);

// Whether op shows in the editor: its editor mode is not off and its layer in doc (if it has
// one) shows in the editor. False without op.
Bool IsVisibleInEditor(const BaseDocument* doc, const BaseObject* op);

// Whether op works as a generator: it is enabled and its layer in doc (if it has one) lets
// generators work. False without op.
Bool IsGeneratorEnabled(const BaseDocument* doc, const BaseObject* op);
