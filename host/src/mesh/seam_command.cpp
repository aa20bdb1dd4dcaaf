/*
 * Answers every call with success and leaves the command data untouched.
 */
#include "host/mesh/seam_command.h"

Bool RunSeamCommand(ModelingCommandData&)
{
    return true;
}
