// What the instant-meeting dialogs do as they open beyond the common frame, and the log their dialogs write to.
#pragma once

#include <windows.h>

#include <string>

// The common frame (centred, the host product name as caption) with the runtime the controller holds, then the
// host's "MainIcon" as big and small icon.
void InitInstantMeetingDlgFrame(HWND dialog);
// The host's "MainIcon" as big and small icon, only when both sizes load.
void SetInstantMeetingDlgIcons(HWND dialog);
// Level-3 lines through the runtime the instant-meeting controller holds; nothing while it holds none.
void InstantMeetingDlgLog(const char* sourceFile, int line, const char* function, const std::string& text);

#define INSTANT_DLG_LOG(text) InstantMeetingDlgLog(__FILE__, __LINE__, __PRETTY_FUNCTION__, (text))
