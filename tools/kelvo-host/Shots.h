// Pictures of the stand-in screen for the demo (--shots DIR): what a window shows, or a recording of drawing the
// host makes itself (a toast's card), written as DIR/NN-name.png in the order they are taken.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "win32/screen.h"

namespace demo {

class Shots {
public:
    // An empty folder turns shots off; the folder is made when missing. dpi is the screen's (96 or, scaled, 144).
    bool configure(const std::string& dir, int dpi);
    bool enabled() const { return !m_dir.empty(); }
    int dpi() const { return m_dpi; }

    // The window as it is on the screen, after what is due to paint has painted. Answers the file written, or ""
    // when shots are off or nothing could be written.
    std::string take(HWND window, const std::string& name);
    std::string take(const std::vector<win32::DrawRecord>& drawing, int width, int height, const std::string& name);
    // The same, only when the window shows something other than at its last shot.
    std::string takeIfChanged(HWND window, const std::string& name);

private:
    std::string write(const win32::screen::Image& image, const std::string& name, HWND window);

    std::string m_dir;
    int m_dpi = 96;
    int m_taken = 0;
    std::map<HWND, std::vector<uint32_t>> m_last;  // the pixels of each window's last shot
};

// The demo's one.
Shots& shots();

}  // namespace demo
