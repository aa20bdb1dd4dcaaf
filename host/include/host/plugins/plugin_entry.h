// The entry every plug-in library exports, and what the framework keeps for the plug-in.
//
// c4d_main is compiled into the plug-in library. The host calls it with an action code:
//   1 load: p1 the host's function table, p3 the plug-in folder (a Filename*); answers 1,
//     or -3 when the host is older than the flavour's minimum or no folder is given.
//   2 start: PluginStart; 1 for true, 0 for false.
//   3 end: counts the loads down; the last end runs PluginEnd, frees the resource and
//     forgets the folder. Answers 1.
//   4: answers 5.
//   6 message: PluginMessage(message id in p1, data in p2); 1 for true, -1 for false.
//   any other: -1.
#pragma once

#include "host/core/system.h"
#include "host/resources/resource.h"

#define CORVELLA_EXPORT extern "C" __attribute__((visibility("default")))

enum : Int32
{
    C4DPL_INIT_SYS = 1,
    C4DPL_INIT = 2,
    C4DPL_END = 3,
    C4DPL_MESSAGE = 6,

    C4DPL_STARTACTIVITY = 0,
    C4DMSG_PRIORITY = 1, // set up the resource folder
};

// The plug-in's own operations behind the entry.
Bool PluginStart();
void PluginEnd();
Bool PluginMessage(Int32 id, void* data);

CORVELLA_EXPORT Int32 c4d_main(Int32 action, void* p1, void* p2, void* p3);
using C4DMainFunction = Int32 (*)(Int32, void*, void*, void*);

// The host version read from the function table at load; 0 before.
Int32 GetHostVersion();

// The plug-in's resource folder, set up by PluginMessage.
GeResource& PluginResource();
// A string of the plug-in's resource; the second form replaces the first "#" by p1.
String GeLoadString(Int32 id);
String GeLoadString(Int32 id, const String& p1);
