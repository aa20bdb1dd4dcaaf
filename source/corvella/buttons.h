// The patch object's command buttons.
#pragma once

#include "host/host.h"

// Carries out the press of button (a parameter id) on the patch object op: the update button
// (1003, PressUpdateButton); the spacing resets (1050 to 1053), the UV reset (1090), the UV fit
// (1110) and the range reset (1168), each after an undo step of the container; reverse (1200),
// rotate (1201) and centring the axis (1202), each after an undo step of the object with its
// children; the selection of all border splines (1203) or of one (1204 to 1207); the split
// (1210), when the subdivisions across its line are at least 2, in one undo group with the
// objects it makes. Any other id, and any button of an object in no document, does nothing.
void PressPatchButton(BaseObject* op, Int32 button);
