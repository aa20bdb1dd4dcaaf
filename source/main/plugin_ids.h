// The plug-in ids. The host stores them with every document holding one of the objects, so
// they never change.
#pragma once

#include "host/core/types.h"

enum : Int32
{
    ID_SELECT_TOOL = 1011573,
    ID_CORVELLA_OBJECT = 1018032,
    ID_MULTIPATCH_OBJECT = 1018303,
    ID_SPLINECAGE_OBJECT = 1029904,
    ID_HELP_COMMAND = 1033538,
};
