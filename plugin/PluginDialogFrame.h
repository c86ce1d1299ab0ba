// What every chat dialog does when it opens: centred, the host product name as caption, the host's main icon.
#pragma once

#include <windows.h>

struct IPluginRuntime;

// Centres the window over a visible owner (else on the nearest monitor's work area), sets the caption and, when the
// host has both sizes of its "MainIcon", the big and the small icon. Nothing of the runtime's without one.
void InitPluginDialogFrame(HWND dialog, IPluginRuntime* runtime);
