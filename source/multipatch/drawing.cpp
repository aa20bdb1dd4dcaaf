#include "multipatch/multipatch.h"

Int32 MultiPatch::Draw(BaseObject*, Int32, BaseDraw*, BaseDrawHelp*)
{
    return DRAWRESULT_SKIP;
}
