// Window library dialogs as the stand-in screen pictures them: scaled with their DPI, framed, with the disabled look,
// masked passwords, the animation's frame and a memo that scrolls. Read back at known pixels.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "tkl/TklWindow.h"
#include "tkl_fixture.h"
#include "win32/screen.h"
#include "win32/testing.h"

using QZ::CTklWin;

namespace {

constexpr int kFramed = 300;
constexpr COLORREF kFrame = RGB(0, 0, 255);
constexpr COLORREF kSpinner = RGB(0, 255, 0);

struct TklPaint : ::testing::Test {
    void SetUp() override { tkltest::Load(); }
    void TearDown() override { Screen(96); }

    static void Screen(int dpi) { win32::SetVirtualScreen({{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, dpi, true}}); }

    static HWND Create(int layout, HWND owner = nullptr) {
        HWND hwnd = nullptr;
        QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &hwnd, u"", nullptr,
                                        tkltest::Module(), layout, owner, 0, 0);
        return hwnd;
    }

    static win32::screen::Image Picture(HWND hwnd) {
        ShowWindow(hwnd, SW_SHOWNA);
        win32::PumpUntilIdle();
        win32::screen::Options options;
        options.pictures = [](const win32::DrawRecord& r) -> std::string {
            if (r.id == 920) return R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#0000FF"/></svg>)";
            if (r.id == 921)
                return R"(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="24"><rect x="0.5" y="0.5" width="79" height="23" fill="#FFFFFF" stroke="#000000"/></svg>)";
            if (r.id == 922) return R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8" fill="#00FF00"/></svg>)";
            return {};
        };
        return win32::screen::RenderWindow(hwnd, options);
    }

    static CTklWin* Control(HWND dialog, int id) { return CTklWin::FromHWND(dialog)->GetDlgItem(id); }
};

// The pixels of a rectangle that pass a test.
int Count(const win32::screen::Image& image, RECT r, const std::function<bool(COLORREF)>& test) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += test(image.At(x, y));
    return n;
}

// Text and borders: dark in every channel (the frame is blue).
bool Dark(COLORREF c) { return GetRValue(c) < 128 && GetBValue(c) < 128; }

// Runs of dark pixels along a row: one per glyph that stands apart.
int DarkRuns(const win32::screen::Image& image, int y, int from, int to) {
    int runs = 0;
    bool in = false;
    for (int x = from; x < to; ++x) {
        const bool dark = Dark(image.At(x, y));
        if (dark && !in) ++runs;
        in = dark;
    }
    return runs;
}

}  // namespace

TEST_F(TklPaint, ADialogScalesItsControlsAndTheirFontsWithItsWindow) {
    struct Case {
        int screen;
        int owner;  // 0: no owner
        int dpi;    // what the dialog and its controls have
    } cases[] = {{96, 0, 96}, {144, 0, 144}, {96, 144, 144}};
    const struct {
        int id;
        RECT layout;
    } controls[] = {{301, {10, 34, 90, 58}}, {303, {10, 62, 190, 86}}, {305, {150, 90, 174, 114}}};
    for (const Case& c : cases) {
        Screen(c.screen);
        HWND owner = c.owner ? Create(100) : nullptr;
        if (owner) win32::SetWindowDpi(owner, static_cast<UINT>(c.owner), false);
        HWND dialog = Create(kFramed, owner);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(static_cast<int>(CTklWin::FromHWND(dialog)->GetDpi()), c.dpi) << c.screen << "/" << c.owner;
        RECT window{};
        GetClientRect(dialog, &window);
        EXPECT_EQ(window.right, MulDiv(200, c.dpi, 96));
        for (const auto& control : controls) {
            RECT r{};
            Control(dialog, control.id)->GetWindowRect(&r);
            const RECT& l = control.layout;
            EXPECT_EQ(r.left, MulDiv(l.left, c.dpi, 96)) << control.id << " at " << c.dpi;
            EXPECT_EQ(r.top, MulDiv(l.top, c.dpi, 96)) << control.id << " at " << c.dpi;
            EXPECT_EQ(r.right, MulDiv(l.right, c.dpi, 96)) << control.id << " at " << c.dpi;
            EXPECT_EQ(r.bottom, MulDiv(l.bottom, c.dpi, 96)) << control.id << " at " << c.dpi;
        }
        // A control without a font of its own has its layout's; one with a font keeps it.
        LOGFONTW inherited{}, own{};
        GetObjectW(Control(dialog, 302)->GetFont(), sizeof inherited, &inherited);
        GetObjectW(Control(dialog, 306)->GetFont(), sizeof own, &own);
        EXPECT_EQ(inherited.lfHeight, -MulDiv(10, c.dpi, 72)) << c.dpi;
        EXPECT_EQ(own.lfHeight, -MulDiv(8, c.dpi, 72)) << c.dpi;
        DestroyWindow(dialog);
        if (owner) DestroyWindow(owner);
    }
}

TEST_F(TklPaint, ATopLevelLayoutIsFramedWithItsCaptionInItsBar) {
    for (int dpi : {96, 144}) {
        Screen(dpi);
        HWND dialog = Create(kFramed);
        const win32::screen::Image image = Picture(dialog);
        const int bar = MulDiv(26, dpi, 96);
        const int edge = MulDiv(1, dpi, 96);
        const int w = image.width, h = image.height;
        EXPECT_EQ(image.At(w - 3, 1), kFrame) << dpi;
        EXPECT_EQ(image.At(w - 3, bar - 1), kFrame) << dpi;
        EXPECT_EQ(image.At(w - 3, bar), RGB(255, 255, 255)) << dpi;  // the bar ends where the layout starts
        EXPECT_EQ(image.At(0, h / 2), kFrame) << dpi;
        EXPECT_EQ(image.At(w - 1, h / 2), kFrame) << dpi;
        EXPECT_EQ(image.At(w / 2, h - 1), kFrame) << dpi;
        EXPECT_EQ(image.At(edge, h / 2), RGB(255, 255, 255)) << dpi;  // the border is one pixel wide at 96 dpi
        // "Framed", written in the bar from its left.
        const int indent = MulDiv(8, dpi, 96);
        EXPECT_GT(Count(image, RECT{indent, 0, indent + MulDiv(50, dpi, 96), bar}, Dark), 20) << dpi;
        EXPECT_EQ(Count(image, RECT{0, 0, indent - 1, bar}, Dark), 0) << dpi;
        DestroyWindow(dialog);
    }
}

TEST_F(TklPaint, DisabledControlsAreGreyInTextAndBorder) {
    HWND dialog = Create(kFramed);
    const win32::screen::Image image = Picture(dialog);
    const RECT disabled{12, 36, 88, 56}, enabled{102, 36, 178, 56};  // inside the buttons' borders
    auto darkest = [&](RECT r) {
        int least = 255;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) least = std::min<int>(least, GetRValue(image.At(x, y)));
        return least;
    };
    EXPECT_LT(darkest(enabled), 60);
    EXPECT_LT(darkest(disabled), 250);  // its text is drawn
    EXPECT_GE(darkest(disabled), 150);  // in grey
    EXPECT_EQ(image.At(100, 46), RGB(0, 0, 0));
    EXPECT_EQ(image.At(10, 46), RGB(204, 204, 204));
    EXPECT_EQ(image.At(50, 34), RGB(204, 204, 204));

    // Enabled and disabled, each shows its new look at once.
    Control(dialog, 301)->EnableWindow(TRUE);
    Control(dialog, 302)->EnableWindow(FALSE);
    const win32::screen::Image after = Picture(dialog);
    EXPECT_EQ(after.At(10, 46), RGB(0, 0, 0));
    EXPECT_EQ(after.At(100, 46), RGB(204, 204, 204));
}

TEST_F(TklPaint, ThePasswordFieldShowsOneMaskPerTypedCharacterAndNeverTheText) {
    HWND dialog = Create(kFramed);
    CTklWin* password = Control(dialog, 303);
    EXPECT_EQ(DarkRuns(Picture(dialog), 74, 14, 186), 0);
    password->TypeText(u"abc");
    EXPECT_EQ(DarkRuns(Picture(dialog), 74, 14, 186), 3);
    password->TypeText(u"\b");
    EXPECT_EQ(DarkRuns(Picture(dialog), 74, 14, 186), 2);
    for (const win32::DrawRecord& r : win32::ScreenDrawing(password->GetHWND())) {
        if (r.kind != win32::DrawRecord::Text) continue;
        EXPECT_EQ(r.text.find_first_of(u"abc"), std::u16string::npos);
    }
}

TEST_F(TklPaint, AnAnimationShowsItsFrameAndAMemoScrollsWithinItsBox) {
    HWND dialog = Create(kFramed);
    CTklWin* memo = Control(dialog, 304);
    memo->SetWindowTextW(u"Short");
    win32::screen::Image image = Picture(dialog);
    EXPECT_EQ(image.At(162, 102), kSpinner);  // not playing: its first frame
    EXPECT_GT(Count(image, RECT{14, 92, 60, 112}, Dark), 10);
    EXPECT_EQ(Count(image, RECT{118, 92, 138, 112}, [](COLORREF c) { return c == RGB(192, 192, 192); }), 0);

    memo->SetWindowTextW(u"Meeting-topic-quarterly-planning-with-a-long-name\r\nStart time: 11:00\r\nMeeting number: 2210\r\nOne more line");
    image = Picture(dialog);
    // A scroll bar at its right, and no text over its bottom border or margin.
    EXPECT_EQ(image.At(130, 93), RGB(192, 192, 192));
    EXPECT_EQ(image.At(130, 112), RGB(240, 240, 240));
    EXPECT_EQ(Count(image, RECT{122, 91, 139, 113}, Dark), 0);  // the lines wrap before the bar
    EXPECT_EQ(Count(image, RECT{14, 112, 118, 113}, Dark), 0);
    EXPECT_GT(Count(image, RECT{14, 92, 118, 112}, Dark), 20);
}
