/*
 * Leaves the button untouched until both tests of the reply have passed, then sets its name and
 * visibility together.
 */
#include "updater/update_caption.h"

#include "main/resource_ids.h"
#include "updater/server_reply.h"

void SetUpdateCaption(BaseContainer& settings)
{
    // A reply that was emptied or not yet written starts with a zero byte, which fails this test
    // too.
    if (g_serverReply[0] < '0' || g_serverReply[0] > '9')
        return;
    const String reply = ServerReplyText();
    String version;
    String rest;
    if (!SplitServerReply(reply, &version, &rest))
        return;
    Int32 found = 0;
    const Int32 caption =
        reply.FindFirst(String("download"), &found) ? IDS_UPDATE_DOWNLOAD : IDS_UPDATE_WEBPAGE;
    settings.SetString(DESC_NAME, GeLoadString(caption, version));
    settings.SetBool(DESC_HIDE, false);
}
