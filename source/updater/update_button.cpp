/*
 * Turns the stored reply into one action per press: the reply is split, then its rest leads to the
 * browser, to a download or to the failure box. Nothing is remembered between presses, so a failed
 * download can be tried again.
 */
#include "updater/update_button.h"

#include "host/io/network_settings.h"
#include "main/resource_ids.h"
#include "updater/download_update.h"
#include "updater/server_reply.h"

namespace
{

Bool Contains(const String& text, const char* part)
{
    Int32 found = 0;
    return text.FindFirst(String(part), &found);
}

void ShowDownloadFailed()
{
    MessageDialog(GEMB_ICONEXCLAMATION, GeLoadString(IDS_DOWNLOAD_FAILED));
}

void OpenWebPage(const String& address)
{
    if (IsWebPageAddress(address))
        GeOpenHTML(address);
    else
        ShowDownloadFailed();
}

// The download blocks the interface; the busy pointer shows it.
void DownloadAnnouncedUpdate(Int32 size)
{
    SetMousePointer(MOUSE_BUSY);
    // The address ends in "cv" because DownloadUpdate appends the host's major version to it.
    if (DownloadUpdate(String("https://") + GetUpdateServer() + String("/php/download_update-cv"),
                       size))
    {
        MessageDialog(GEMB_ICONEXCLAMATION, GeLoadString(IDS_DOWNLOAD_DONE));
        SetMousePointer(MOUSE_NORMAL);
        return;
    }
    SetMousePointer(MOUSE_NORMAL);
    ShowDownloadFailed();
}

} // namespace

void PressUpdateButton()
{
    String version;
    String rest;
    if (!SplitServerReply(ServerReplyText(), &version, &rest))
        return;
    if (!Contains(rest, "download"))
    {
        OpenWebPage(rest);
        return;
    }
    const Int32 size = AnnouncedDownloadSize(rest);
    // A missing or unreadable size comes back as 0, so this one test covers it together with
    // announced numbers below 1.
    if (size < 1)
    {
        ShowDownloadFailed();
        return;
    }
    DownloadAnnouncedUpdate(size);
}
