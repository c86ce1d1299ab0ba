// The demo's steps on the Meetings tab: what the user sees on it, and the header's buttons pressed.
#pragma once

#include <windows.h>

namespace demo {

// Prints the tab as the user sees it: the header's date, each row or the message area, the Meet Now bar.
void printTab(HWND tab);
// The user presses a button of the day header (20025 next day, 20024 previous day, 20027 refresh).
bool pressHeaderButton(HWND tab, int buttonId);

}  // namespace demo
