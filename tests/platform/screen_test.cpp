// The stand-in screen: a small recorded drawing rendered, read back at known pixels.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "win32/screen.h"
#include "win32_fixture.h"

namespace {

using win32::DrawRecord;

DrawRecord Fill(RECT r, COLORREF c, RECT clip = {-32768, -32768, 32767, 32767}) {
    DrawRecord d;
    d.kind = DrawRecord::Fill;
    d.rect = r;
    d.color = c;
    d.clip = clip;
    return d;
}

const RECT kWhole{-32768, -32768, 32767, 32767};

// A 2x2 red PNG.
const unsigned char kRedPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49,
    0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x44, 0x0C, 0x10, 0x0A, 0x00, 0x1F, 0xEE, 0x03, 0xFD,
    0x8B, 0x5F, 0x14, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

}  // namespace

TEST(Screen, FillsGradientsAndClipsLandOnTheirPixels) {
    DrawRecord gradient;
    gradient.kind = DrawRecord::Gradient;
    gradient.rect = RECT{0, 50, 100, 100};
    gradient.color = RGB(0, 0, 0);
    gradient.color2 = RGB(200, 200, 200);
    gradient.flags = GRADIENT_FILL_RECT_V;
    gradient.clip = kWhole;
    DrawRecord frame;
    frame.kind = DrawRecord::Frame;
    frame.rect = RECT{60, 0, 80, 20};
    frame.color = RGB(0, 0, 255);
    frame.clip = kWhole;
    const std::vector<DrawRecord> records = {
        Fill(RECT{0, 0, 40, 40}, RGB(255, 0, 0)),
        Fill(RECT{20, 20, 60, 60}, RGB(0, 255, 0), RECT{0, 0, 30, 30}),  // clipped to (20,20)-(30,30)
        gradient,
        frame,
    };
    win32::screen::Image image = win32::screen::RenderDrawing(records, 100, 100);
    ASSERT_EQ(image.width, 100);
    struct Pixel {
        int x, y;
        COLORREF expected;
    } pixels[] = {
        {5, 5, RGB(255, 0, 0)},       // the first fill
        {25, 25, RGB(0, 255, 0)},     // the second over it, inside its clip
        {35, 35, RGB(255, 0, 0)},     // outside the clip the first shows
        {45, 45, RGB(255, 255, 255)}, // nothing drawn: the background
        {45, 49, RGB(255, 255, 255)},
        {60, 10, RGB(0, 0, 255)},     // the frame's left edge
        {70, 10, RGB(255, 255, 255)}, // a frame is hollow
        {50, 50, RGB(0, 0, 0)},       // the gradient's top
    };
    for (const Pixel& p : pixels) EXPECT_EQ(image.At(p.x, p.y), p.expected) << p.x << "," << p.y;
    // Halfway down, halfway between the gradient's colours.
    EXPECT_NEAR(GetRValue(image.At(50, 75)), 100, 5);
    EXPECT_EQ(image.At(50, 99), RGB(200, 200, 200));
    EXPECT_EQ(image.At(100, 0), CLR_INVALID);
}

TEST(Screen, TextKeepsToItsRectangleUnlessToldNotTo) {
    auto text = [](UINT flags) {
        DrawRecord t;
        t.kind = DrawRecord::Text;
        t.text = u"WWWWWWWWWW";
        t.rect = RECT{0, 0, 60, 12};  // 10 characters of a 12-pixel font
        t.layout = RECT{0, 0, 30, 12};
        t.font.lfHeight = -12;
        t.color = RGB(0, 0, 0);
        t.bkMode = TRANSPARENT;
        t.flags = flags;
        t.clip = kWhole;
        return t;
    };
    auto dark = [](const win32::screen::Image& image, int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 12; ++y) n += GetRValue(image.At(x, y)) < 128;
        return n;
    };
    win32::screen::Image clipped = win32::screen::RenderDrawing({text(DT_SINGLELINE)}, 80, 20);
    EXPECT_GT(dark(clipped, 0, 30), 10);
    EXPECT_EQ(dark(clipped, 31, 80), 0);
    win32::screen::Image free = win32::screen::RenderDrawing({text(DT_SINGLELINE | DT_NOCLIP)}, 80, 20);
    EXPECT_GT(dark(free, 31, 60), 10);
    EXPECT_EQ(dark(free, 61, 80), 0);  // glyphs fill the measured box and no more

    // At every height the line ends where its box ends, so a box as wide as the text cuts nothing off.
    for (int h : {12, 16, 20, 27}) {
        DrawRecord fitted = text(DT_SINGLELINE | DT_NOCLIP);
        fitted.text = u"Monday, December 28, 2026";
        fitted.font.lfHeight = -h;
        fitted.rect = RECT{107, 0, 107 + 25 * ((h + 1) / 2), h};
        fitted.layout = fitted.rect;
        const int right = fitted.rect.right;
        win32::screen::Image image = win32::screen::RenderDrawing({fitted}, right + 20, h + 2);
        auto inkIn = [&](int from, int to) {
            int n = 0;
            for (int x = from; x < to; ++x)
                for (int y = 0; y < h; ++y) n += GetRValue(image.At(x, y)) < 160;
            return n;
        };
        EXPECT_GT(inkIn(right - 4, right), 0) << h;    // the '6' reaches the box's edge
        EXPECT_EQ(inkIn(right + 1, right + 20), 0) << h;  // and no further
    }

    DrawRecord opaque = text(DT_NOCLIP);
    opaque.bkMode = OPAQUE;
    opaque.color2 = RGB(0, 0, 255);
    EXPECT_EQ(win32::screen::RenderDrawing({opaque}, 80, 20).At(59, 11), RGB(0, 0, 255));
}

TEST(Screen, PicturesComeFromTheirSourceStretchedToTheirRectangle) {
    DrawRecord png;
    png.kind = DrawRecord::Picture;
    png.rect = RECT{0, 0, 20, 20};
    png.id = 1;
    png.clip = kWhole;
    DrawRecord svg = png;
    svg.rect = RECT{20, 0, 60, 10};
    svg.id = 2;
    DrawRecord missing = png;
    missing.rect = RECT{0, 30, 10, 40};
    missing.id = 3;
    win32::screen::Options options;
    options.pictures = [](const DrawRecord& r) -> std::string {
        if (r.id == 1) return std::string(reinterpret_cast<const char*>(kRedPng), sizeof kRedPng);
        if (r.id == 2)
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4" viewBox="0 0 4 4">)"
                   R"(<rect width="2" height="4" fill="#00FF00"/><rect x="2" width="2" height="4" fill="#0000FF"/></svg>)";
        return {};
    };
    win32::screen::Image image = win32::screen::RenderDrawing({png, svg, missing}, 60, 40, options);
    EXPECT_EQ(image.At(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(image.At(19, 19), RGB(255, 0, 0));
    EXPECT_EQ(image.At(25, 5), RGB(0, 255, 0));    // the left half of the SVG, stretched to 40x10
    EXPECT_EQ(image.At(55, 5), RGB(0, 0, 255));
    EXPECT_EQ(image.At(5, 35), RGB(192, 192, 192));  // no bytes: a grey box
}

class ScreenWindow : public w32test::WindowTest {};

TEST_F(ScreenWindow, AWindowShowsWithItsVisibleChildrenAtTheirPlaces) {
    // Each fills far beyond itself: its paint DC keeps it inside.
    auto painter = [](COLORREF colour) { return w32test::FillPainter([colour] { return colour; }, {0, 0, 1000, 1000}); };
    HWND top = Top(100, 100, 100, 80);
    HWND a = Child(top, 1, 10, 10, 30, 30);
    HWND b = Child(top, 2, 30, 30, 30, 30);  // made later: over a
    HWND hidden = Child(top, 3, 70, 0, 30, 30);
    w32test::Hooks()[top] = painter(RGB(255, 255, 255));
    w32test::Hooks()[a] = painter(RGB(255, 0, 0));
    w32test::Hooks()[b] = painter(RGB(0, 0, 255));
    w32test::Hooks()[hidden] = painter(RGB(0, 0, 0));
    ShowWindow(top, SW_SHOW);
    win32::PumpUntilIdle();
    SetWindowPos(b, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ShowWindow(hidden, SW_HIDE);  // it painted while it was shown
    win32::PumpUntilIdle();

    win32::screen::Image image = win32::screen::RenderWindow(top);
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 80);
    EXPECT_EQ(image.At(15, 15), RGB(255, 0, 0));
    EXPECT_EQ(image.At(35, 35), RGB(0, 0, 255));  // the top child over its sibling
    EXPECT_EQ(image.At(65, 65), RGB(255, 255, 255));  // a child's drawing stays inside it
    EXPECT_EQ(image.At(80, 10), RGB(255, 255, 255));  // a hidden child is not shown

    const std::string path = (std::filesystem::temp_directory_path() / "kelvo-screen-test.png").string();
    ASSERT_TRUE(win32::screen::WritePng(image, path));
    EXPECT_GT(std::filesystem::file_size(path), 50u);
    std::remove(path.c_str());
    EXPECT_FALSE(win32::screen::WritePng(image, "/nonexistent-folder/x.png"));
}
