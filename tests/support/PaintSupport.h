// What a window shows once the window manager has had it repaint: its top-level window on the screen, the window
// invalidated and sent WM_PAINT, as a real paint happens.
#pragma once

#include <windows.h>

#include <vector>

namespace testsupport {

inline std::vector<win32::DrawRecord> Repainted(HWND hwnd) {
    ShowWindow(GetAncestor(hwnd, GA_ROOT), SW_SHOWNA);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    return win32::ScreenDrawing(hwnd);
}

}  // namespace testsupport
