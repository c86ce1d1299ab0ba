// The stand-in screen: renders what windows show (win32::ScreenDrawing) or any recording of drawing into a picture
// that a person can look at, and writes it as a PNG.
//
// Fills, frames, lines, two-colour gradients, text (in the recorded box, font height, weight, italic, underline,
// colour, opaque background, clipped to the clip box and, for DrawTextW without DT_NOCLIP, to its rectangle) and
// pictures (PNG or SVG, stretched to their rectangle) are drawn in recording order. A window is drawn with its
// visible children over it, bottom of the z-order first, each clipped to its own rectangle.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#ifndef W32SCREEN_API
#define W32SCREEN_API __attribute__((visibility("default")))
#endif

namespace win32::screen {

// 32-bit pixels 0xAARRGGBB, row after row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // The colour at a point as a COLORREF; CLR_INVALID outside the picture.
    W32SCREEN_API COLORREF At(int x, int y) const;
};

// The bytes of a picture record's PNG or SVG file; empty when there is none (the picture is then drawn as a grey
// box). The default reads the record's id as a "TKLPIC" resource of its module.
using PictureSource = std::function<std::string(const DrawRecord&)>;

struct Options {
    COLORREF background = RGB(255, 255, 255);  // what nothing was drawn on shows
    PictureSource pictures;                    // null: the module's resources
};

W32SCREEN_API Image RenderDrawing(const std::vector<DrawRecord>& records, int width, int height,
                                  const Options& options = {});
// The window's client area as it is on the screen, children included; an empty image for no window.
W32SCREEN_API Image RenderWindow(HWND hwnd, const Options& options = {});
// false when the file could not be written (the folder must exist).
W32SCREEN_API bool WritePng(const Image& image, const std::string& path);

}  // namespace win32::screen
