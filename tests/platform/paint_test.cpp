// Painting conformance: BeginPaint's WM_ERASEBKGND and fErase, the paint DC's clip, what the stand-in screen keeps,
// and the window library offering WM_PRINTCLIENT to a window's chain when it paints.
#include <gtest/gtest.h>

#include <windows.h>

#include "tkl/TklWindow.h"
#include "tkl_fixture.h"
#include "win32_fixture.h"

namespace {

using w32test::Hooks;

// What the window from Painter saw. The messages add up over several paints until a test clears
// them, while the other members hold the values of the last paint.
struct Painted {
    std::vector<UINT> messages;  // WM_PAINT, WM_ERASEBKGND, EndPaint (0) in order
    bool eraseDcIsPaintDc = false;
    BOOL fErase = FALSE;
    RECT rcPaint{};
    RECT clip{};
};

class Paint : public w32test::WindowTest {
protected:
    // A shown top-level window that paints with BeginPaint/EndPaint and answers WM_ERASEBKGND with eraseResult
    // (-1: DefWindowProcW).
    HWND Painter(Painted& p, int eraseResult = -1) {
        // The first paint is finished before the hook is set, so the messages of showing the
        // window do not get into the log.
        HWND h = Top(0, 0, 200, 100);
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
        win32::PumpUntilIdle();
        // The painted state is held by reference and has to outlive the window's painting. The
        // erase DC is kept inside the lambda, because it is set in one call and read in another.
        Hooks()[h] = [&p, eraseResult, eraseDc = HDC{}](HWND hwnd, UINT msg, WPARAM w, LPARAM, LRESULT& r) mutable {
            if (msg == WM_ERASEBKGND) {
                p.messages.push_back(msg);
                eraseDc = reinterpret_cast<HDC>(w);
                // False hands the message on to the default handling, after it has been logged.
                if (eraseResult < 0) return false;
                r = eraseResult;
                return true;
            }
            if (msg != WM_PAINT) return false;
            p.messages.push_back(msg);
            PAINTSTRUCT ps{};
            // BeginPaint sends WM_ERASEBKGND from within, which enters this hook a second time. By
            // the time it returns, the erase DC is known and can be compared with the paint DC.
            HDC dc = BeginPaint(hwnd, &ps);
            p.eraseDcIsPaintDc = eraseDc == dc;
            p.fErase = ps.fErase;
            p.rcPaint = ps.rcPaint;
            // The clip is read before EndPaint, which gives the DC back.
            GetClipBox(dc, &p.clip);
            EndPaint(hwnd, &ps);
            p.messages.push_back(0);
            r = 0;
            return true;
        };
        return h;
    }
};

}  // namespace

// The wish to erase adds up over the invalidations: once one asked for it, a later one without
// erasing does not take it back. BeginPaint reports fErase as TRUE when the background was asked
// for but the window did not say it had erased it, so an answer of 1 turns it to FALSE.
TEST_F(Paint, BeginPaintErasesOnlyWhatWasInvalidatedWithErasing) {
    struct Case {
        const char* name;
        std::vector<BOOL> invalidations;  // InvalidateRect(h, null, each)
        int eraseResult;
        std::vector<UINT> expected;
        BOOL fErase;
    } cases[] = {
        {"with erasing", {TRUE}, -1, {WM_PAINT, WM_ERASEBKGND, 0}, TRUE},
        {"without erasing", {FALSE}, -1, {WM_PAINT, 0}, FALSE},
        {"erasing stays asked for", {TRUE, FALSE}, -1, {WM_PAINT, WM_ERASEBKGND, 0}, TRUE},
        {"asked for later", {FALSE, TRUE}, -1, {WM_PAINT, WM_ERASEBKGND, 0}, TRUE},
        {"the window erased", {TRUE}, 1, {WM_PAINT, WM_ERASEBKGND, 0}, FALSE},
    };
    for (const Case& c : cases) {
        Painted p;
        HWND h = Painter(p, c.eraseResult);
        for (BOOL erase : c.invalidations) InvalidateRect(h, nullptr, erase);
        // UpdateWindow sends WM_PAINT directly, so the results are there when it returns.
        UpdateWindow(h);
        EXPECT_EQ(p.messages, c.expected) << c.name;
        EXPECT_EQ(p.fErase, c.fErase) << c.name;
        // Three messages mean that WM_ERASEBKGND was among them. Without it there is no erase DC
        // to compare.
        if (c.expected.size() == 3) {
            EXPECT_TRUE(p.eraseDcIsPaintDc) << c.name;
        }
        // Painted once: nothing is left to paint or erase.
        p.messages.clear();
        // BeginPaint has validated the window, so emptying the queue must not bring another
        // WM_PAINT.
        win32::PumpUntilIdle();
        EXPECT_TRUE(p.messages.empty()) << c.name;
        DestroyWindow(h);
    }
}

// The update rectangle has to show up twice, in rcPaint and as the clip of the DC, so that drawing
// cannot reach beyond it.
TEST_F(Paint, ThePaintDcIsClippedToTheUpdateRectangle) {
    Painted p;
    HWND h = Painter(p);
    RECT part{10, 20, 60, 40};
    InvalidateRect(h, &part, FALSE);
    UpdateWindow(h);
    EXPECT_TRUE(EqualRect(&p.rcPaint, &part));
    EXPECT_TRUE(EqualRect(&p.clip, &part));

    // A WM_PAINT with nothing invalid paints the whole client area.
    SendMessageW(h, WM_PAINT, 0, 0);
    RECT client{0, 0, 200, 100};
    EXPECT_TRUE(EqualRect(&p.rcPaint, &client));
    // No invalidation asked for erasing this time, so nothing is left to erase.
    EXPECT_FALSE(p.fErase);
}

// Follows the fills kept for a window through four paints, each given as a colour and a right
// edge.
TEST_F(Paint, TheClassBrushErasesAndTheScreenKeepsTheLastPaint) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = w32test::TestProc;
    wc.lpszClassName = u"W32Brush";
    // The class gets a brush of its own, so the erasing shows as a red fill that the painter never
    // makes.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    wc.hbrBackground = red;
    ASSERT_NE(RegisterClassExW(&wc), 0);
    HWND h = CreateWindowExW(0, u"W32Brush", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 50, nullptr, nullptr, nullptr,
                             nullptr);
    COLORREF fill = RGB(0, 0, 255);
    // The painter asks for the colour through a reference, so changing the variable changes what
    // the next paint draws.
    Hooks()[h] = w32test::FillPainter([&fill] { return fill; }, RECT{0, 0, 20, 20});
    ShowWindow(h, SW_SHOW);
    win32::PumpUntilIdle();
    auto shown = [&] {
        std::vector<std::pair<COLORREF, LONG>> out;  // colour, right edge
        for (const win32::DrawRecord& d : win32::ScreenDrawing(h)) {
            if (d.kind == win32::DrawRecord::Fill) out.emplace_back(d.color, d.rect.right);
        }
        return out;
    };
    using Shown = std::vector<std::pair<COLORREF, LONG>>;
    // The erasing comes first and covers the whole width of 100. The painter's fill of 20 by 20
    // lies over it.
    EXPECT_EQ(shown(), (Shown{{RGB(255, 0, 0), 100}, {RGB(0, 0, 255), 20}}));

    // A whole repaint replaces what was shown; one of a part keeps what lies outside that part.
    fill = RGB(0, 255, 0);
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(shown(), (Shown{{RGB(0, 255, 0), 20}}));
    fill = RGB(9, 9, 9);
    // This part covers the whole old fill, so that fill is replaced and one record remains.
    RECT part{0, 0, 30, 30};
    InvalidateRect(h, &part, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(shown(), (Shown{{RGB(9, 9, 9), 20}}));
    // The old fill spans 0 to 20 and this part begins at 15, so the old record is kept and a
    // second is added.
    RECT corner{15, 15, 30, 30};
    InvalidateRect(h, &corner, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(shown(), (Shown{{RGB(9, 9, 9), 20}, {RGB(9, 9, 9), 20}}));  // the old fill reaches outside the part

    // The window goes before its class, because a class cannot be unregistered while a window of
    // it exists.
    DestroyWindow(h);
    UnregisterClassW(u"W32Brush", nullptr);
    DeleteObject(red);
}

namespace {

// A chain on a library window: logs what it sees, and draws in WM_PRINTCLIENT when asked to.
struct PrintChain : QZ::CMessageChainT<QZ::CTklWin*> {
    bool draw = false;
    std::vector<HDC> printDcs;
    // Each WM_PRINTCLIENT is noted before the choice is made, so the count also covers those that
    // are passed on. Returning true ends the handling; otherwise the next one in the chain gets
    // the message.
    bool ProcessWindowMessage(QZ::CTklWin*, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
        if (msg == WM_PRINTCLIENT) {
            printDcs.push_back(reinterpret_cast<HDC>(w));
            if (draw) {
                HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
                RECT box{0, 0, 5, 5};
                FillRect(reinterpret_cast<HDC>(w), &box, b);
                DeleteObject(b);
                r = 0;
                return true;
            }
        }
        return NextProcessWindowMessage(msg, w, l, r, id);
    }
};

}  // namespace

TEST(LibraryPaint, AChainIsOfferedWmPrintClientWithThePaintDc) {
    tkltest::Load();
    HWND dialog = nullptr;
    QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", nullptr, tkltest::Module(),
                                    100, nullptr, 0, 0);
    ASSERT_TRUE(dialog);
    QZ::CTklWin* drawn = QZ::CTklWin::FromHWND(dialog)->GetDlgItem(101);   // the chain draws
    QZ::CTklWin* library = QZ::CTklWin::FromHWND(dialog)->GetDlgItem(102); // the chain leaves it to the library
    // Declared before the two window objects, so the chains are destroyed after them, and they are
    // still there when the dialog goes.
    PrintChain own, passing;
    own.draw = true;
    QZ::CTklWindow a(drawn), b(library);
    // The chains are attached before the dialog is shown, so that the very first paint passes
    // through them.
    a.SubclassWindow(&own);
    b.SubclassWindow(&passing);

    win32::StartMessageLog(drawn->GetHWND());
    ShowWindow(dialog, SW_SHOW);
    win32::PumpUntilIdle();
    // Only the three painting messages are kept, as showing a dialog brings many others that do
    // not matter here.
    std::vector<UINT> seq;
    for (UINT m : win32::MessageNumbers(drawn->GetHWND())) {
        if (m == WM_PAINT || m == WM_ERASEBKGND || m == WM_PRINTCLIENT) seq.push_back(m);
    }
    EXPECT_EQ(seq, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND, WM_PRINTCLIENT}));
    for (const win32::LoggedMessage& m : win32::MessageLog(drawn->GetHWND())) {
        if (m.msg == WM_PRINTCLIENT) {
            EXPECT_EQ(m.lParam, PRF_CLIENT);
        }
    }

    // The chain's drawing is what the control shows; the library painted nothing over it.
    ASSERT_EQ(own.printDcs.size(), 1u);
    std::vector<win32::DrawRecord> shown = win32::ScreenDrawing(drawn->GetHWND());
    // A single record means that the chain's small box is all that was drawn on the control.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].color, RGB(1, 2, 3));
    // A chain that passes it on gets the library's painting on the same DC.
    ASSERT_EQ(passing.printDcs.size(), 1u);
    bool text = false;
    // The text of the button proves that the library painted, since this chain draws nothing
    // itself.
    for (const win32::DrawRecord& d : win32::ScreenDrawing(library->GetHWND())) text |= d.text == u"OK";
    EXPECT_TRUE(text);
    DestroyWindow(dialog);
}

// The chain only notes the message and passes it on. One entry after showing the dialog means one
// offer for the one paint.
TEST(LibraryPaint, TheTreeOffersItsChainWmPrintClientToo) {
    tkltest::Load();
    HWND dialog = nullptr;
    QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", nullptr, tkltest::Module(),
                                    600, nullptr, 0, 0);
    ASSERT_TRUE(dialog);
    PrintChain chain;
    QZ::CTklWindow tree(QZ::CTklWin::FromHWND(dialog)->GetDlgItem(601));
    tree.SubclassWindow(&chain);
    ShowWindow(dialog, SW_SHOW);
    win32::PumpUntilIdle();
    EXPECT_EQ(chain.printDcs.size(), 1u);
    DestroyWindow(dialog);
}

TEST(LibraryPaint, ACheckBoxDrawsItsPictureAsABoxAtItsLeftAndItsLabelBesideIt) {
    tkltest::Load();
    HWND dialog = nullptr;
    QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", nullptr, tkltest::Module(),
                                    110, nullptr, 0, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    win32::PumpUntilIdle();
    HWND check = QZ::CTklWin::FromHWND(dialog)->GetDlgItem(111)->GetHWND();
    const std::vector<win32::DrawRecord> shown = win32::ScreenDrawing(check);
    // Both pointers go into the vector above, which is const and lives to the end of the test.
    const win32::DrawRecord* box = nullptr;
    const win32::DrawRecord* label = nullptr;
    for (const win32::DrawRecord& d : shown) {
        if (d.kind == win32::DrawRecord::Picture) box = &d;
        if (d.kind == win32::DrawRecord::Text && d.text == u"Remember") label = &d;
    }
    // Both have to be found before they are read: a missing picture or label stops the test here.
    ASSERT_TRUE(box && label);
    EXPECT_EQ(box->rect.left, 0);
    // The picture is as wide as it is high, and the label starts exactly at its right edge, with
    // no gap between the two rectangles.
    EXPECT_EQ(box->rect.right - box->rect.left, box->rect.bottom - box->rect.top);
    EXPECT_EQ(label->rect.left, box->rect.right);
    DestroyWindow(dialog);
}
