// What every instant-meeting dialog does as it opens, and the log its dialogs write to.
#pragma once

#include <windows.h>

#include <string>

// Centred over a visible owner, else on the nearest monitor's work area.
void CenterInstantMeetingDlg(HWND dialog);
// The host product name as caption.
void SetInstantMeetingDlgCaption(HWND dialog);
// The host's "MainIcon" as big and small icon, only when both sizes load.
void SetInstantMeetingDlgIcons(HWND dialog);
// Level-3 lines through the runtime the instant-meeting controller holds; nothing while it holds none.
void InstantMeetingDlgLog(const char* sourceFile, int line, const char* function, const std::string& text);

#define INSTANT_DLG_LOG(text) InstantMeetingDlgLog(__FILE__, __LINE__, __PRETTY_FUNCTION__, (text))
