// Drawing conformance: MulDiv rounding, the fixed font metrics, DrawTextW layout and ellipsis, DC state, records,
// and the virtual screen.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

// A negative height is the character height and a positive one the cell height, as usual for
// LOGFONTW. The caller owns the font and has to delete it.
HFONT MakeFont(int height, int weight = FW_NORMAL) {
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfQuality = DRAFT_QUALITY;
    const char16_t face[] = u"Segoe UI";
    // std::end of the array lies past the closing zero, so the copy takes nine units and the name
    // is terminated.
    std::copy(std::begin(face), std::end(face), f.lfFaceName);
    return CreateFontIndirectW(&f);
}

// A memory DC with a 12-pixel font selected: advance 6, line height 12.
struct Dc {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = MakeFont(-12);
    // Members are made in the order they are declared, so both the DC and the font exist when the
    // font is selected.
    Dc() { SelectObject(dc, font); }
    // The DC goes first. A font still selected into a DC cannot be deleted, so the other order
    // would leave it behind.
    ~Dc() {
        DeleteDC(dc);
        DeleteObject(font);
    }
    // Picks the text records out of the DC's drawing, in the order they were drawn. Fills and
    // other kinds are passed over.
    std::vector<std::u16string> Lines() const {
        std::vector<std::u16string> out;
        for (const auto& r : win32::Drawing(dc)) {
            if (r.kind == win32::DrawRecord::Text) out.push_back(r.text);
        }
        return out;
    }
};

}  // namespace

// The product is taken in full and rounded once at the end: 15 * 144 / 96 is 22.5 and gives 23,
// and the negative one gives -23. A divisor of zero and a result that does not fit in an int both
// give -1; twice 0x7FFFFFFF is such a result.
TEST(Gdi, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {15, 144, 96, 23}, {10, 96, 72, 13}, {8, 96, 72, 11}, {10, 120, 72, 17}, {10, 192, 72, 27},
        {-15, 144, 96, -23}, {15, -144, 96, -23}, {1, 1, 2, 1}, {-1, 1, 2, -1}, {5, 3, -2, -8},
        {0, 7, 3, 0}, {7, 3, 0, -1}, {0x7FFFFFFF, 2, 1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Gdi, FontMetricsFollowHeightAndWeight) {
    struct Case {
        // The advance is half the height rounded up, and weight 700 adds one pixel: 13 gives 7,
        // and 12 gives 6 or, in bold, 7. The sign of the height makes no difference here, and
        // height 0 counts as 16.
        int height, weight, advance, lineHeight;
    } cases[] = {{-12, 400, 6, 12}, {-13, 300, 7, 13}, {-12, 700, 7, 12}, {16, 400, 8, 16}, {0, 400, 8, 16}};
    HDC dc = GetDC(nullptr);
    for (const Case& c : cases) {
        HFONT font = MakeFont(c.height, c.weight);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32W(dc, u"abcd", 4, &size));
        EXPECT_EQ(size.cx, 4 * c.advance) << c.height << "/" << c.weight;
        EXPECT_EQ(size.cy, c.lineHeight);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        EXPECT_EQ(tm.tmHeight, c.lineHeight);
        EXPECT_EQ(tm.tmAveCharWidth, c.advance);
        // The old font is put back so that the new one is no longer selected when it is deleted,
        // and the DC is released as it was received.
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(nullptr, dc);
}

// With DT_CALCRECT the rectangle is changed to fit the text and the height is returned, but no
// text record is made.
TEST(Gdi, DrawTextMeasuresWithoutDrawing) {
    Dc d;
    RECT single{10, 20, 1000, 1000};
    EXPECT_EQ(DrawTextW(d.dc, u"Planning", -1, &single, DT_SINGLELINE | DT_CALCRECT), 12);
    // Eight characters of 6 pixels from the left edge 10 end at 58. The bottom is the top 20 plus
    // one line of 12.
    EXPECT_EQ(single.right, 10 + 8 * 6);
    EXPECT_EQ(single.bottom, 32);
    RECT wrapped{0, 0, 60, 0};  // 10 characters per line
    // "one two three" would need 13 characters where 10 fit, so the text breaks after "two". Two
    // lines of 12 pixels make 24.
    EXPECT_EQ(DrawTextW(d.dc, u"one two three four", -1, &wrapped, DT_WORDBREAK | DT_CALCRECT), 24);
    EXPECT_EQ(wrapped.right, 60);  // "one two" and "three four"
    EXPECT_TRUE(d.Lines().empty());
}

// Each row draws one text at 6 pixels a character and 12 a line, and compares the lines that were
// recorded.
TEST(Gdi, DrawTextLayout) {
    struct Case {
        const char16_t* text;
        UINT format;
        RECT rect;
        // In 40 pixels six characters fit, so "Hello world" keeps three letters and the three
        // dots. "Hello" in 30 pixels fits exactly and is not shortened. In a rectangle 30 high two
        // whole lines fit, so the third is dropped and the second ends in dots. A rectangle 4 wide
        // is narrower than one character, yet each line still takes one, so the breaking goes on.
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"Hello world", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 40, 12}, {u"Hel..."}},
        {u"Hello", DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 30, 12}, {u"Hello"}},
        {u"&File &&more", DT_SINGLELINE, {0, 0, 200, 12}, {u"File &more"}},
        {u"&File", DT_SINGLELINE | DT_NOPREFIX, {0, 0, 200, 12}, {u"&File"}},
        {u"one two three four", DT_WORDBREAK, {0, 0, 60, 100}, {u"one two", u"three four"}},
        {u"a\nb", DT_SINGLELINE, {0, 0, 60, 12}, {u"ab"}},
        {u"averyveryverylongword x", DT_WORDBREAK | DT_END_ELLIPSIS, {0, 0, 60, 100}, {u"averyve...", u"x"}},
        // "#A811": only whole lines show, and the last one shown says that text was left out.
        {u"one two three four five six", 0xA811, {0, 0, 60, 30}, {u"one two", u"three f..."}},
        // An edit control breaks a word wider than the line inside it.
        {u"averyveryverylongword x", DT_WORDBREAK | DT_EDITCONTROL, {0, 0, 60, 100},
         {u"averyveryv", u"erylongwor", u"d x"}},
        {u"ab averyveryverylongword", DT_WORDBREAK | DT_EDITCONTROL, {0, 0, 60, 100},
         {u"ab", u"averyveryv", u"erylongwor", u"d"}},
        {u"averyveryverylongword x", 0xA811, {0, 0, 60, 24}, {u"averyveryv", u"erylong..."}},
        {u"abc", DT_WORDBREAK | DT_EDITCONTROL, {0, 0, 4, 100}, {u"a", u"b", u"c"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A fresh DC for each row keeps the records of one text out of the next comparison.
        Dc d;
        // DrawTextW takes a rectangle it may write to, while the row is const, so it works on a
        // copy.
        RECT r = c.rect;
        DrawTextW(d.dc, c.text, -1, &r, c.format);
        EXPECT_EQ(d.Lines(), c.lines) << "case " << index++;
    }
}

// Two kinds of nothing differ. An empty string still counts as one line and returns 12, and
// measuring shrinks the rectangle to its top left corner. A count of 0 returns 0 and does not
// touch the rectangle, whatever the text holds.
TEST(Gdi, DrawTextOfNothing) {
    struct Case {
        const char16_t* text;
        int count;
        UINT format;
        RECT expected;
        int result;
    } cases[] = {
        {u"", -1, DT_CALCRECT, {10, 20, 10, 20}, 12},                                  // empty: an empty rectangle
        {u"", -1, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL, {10, 20, 10, 20}, 12},
        {u"&", -1, DT_CALCRECT | DT_SINGLELINE, {10, 20, 10, 20}, 12},                 // only a prefix mark
        {u"Text", 0, DT_CALCRECT, {10, 20, 100, 200}, 0},                              // count 0: left as it was
        {u"Text", 0, DT_SINGLELINE, {10, 20, 100, 200}, 0},
        {u"", -1, DT_SINGLELINE, {10, 20, 100, 200}, 12},                              // drawing keeps it too
    };
    int index = 0;
    for (const Case& c : cases) {
        Dc d;
        // The rectangle starts with a real size, so that shrinking it and leaving it alone give
        // different results.
        RECT r{10, 20, 100, 200};
        EXPECT_EQ(DrawTextW(d.dc, c.text, c.count, &r, c.format), c.result) << "case " << index;
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << "case " << index << ": " << r.left << "," << r.top << "-"
                                               << r.right << "," << r.bottom;
        EXPECT_TRUE(d.Lines().empty()) << "case " << index++;
    }
}

TEST(Gdi, DrawTextPlacesLinesAndKeepsFontAndColour) {
    Dc d;
    SetTextColor(d.dc, RGB(4, 159, 217));
    SetBkMode(d.dc, TRANSPARENT);
    RECT r{0, 0, 100, 40};
    // The result runs from the top of the rectangle to the bottom of the text: (40 - 12) / 2 is
    // 14, and one line of 12 makes 26.
    EXPECT_EQ(DrawTextW(d.dc, u"Join", 4, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 26);
    const auto& rec = win32::Drawing(d.dc);
    // An ASSERT, because the checks below index the first record.
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0].rect.left, (100 - 24) / 2);
    EXPECT_EQ(rec[0].rect.top, 14);
    EXPECT_EQ(rec[0].color, RGB(4, 159, 217));
    EXPECT_EQ(rec[0].bkMode, TRANSPARENT);
    EXPECT_EQ(rec[0].font.lfHeight, -12);
    EXPECT_EQ(rec[0].flags, static_cast<UINT>(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
}

// Changes font, colour and clip after SaveDC and looks for all three to return together with
// RestoreDC.
TEST(Gdi, SaveAndRestoreBringBackFontColourAndClip) {
    Dc d;
    HFONT big = MakeFont(-20);
    const int saved = SaveDC(d.dc);
    SelectObject(d.dc, big);
    SetTextColor(d.dc, RGB(1, 2, 3));
    IntersectClipRect(d.dc, 0, 0, 10, 10);
    RECT clip{};
    GetClipBox(d.dc, &clip);
    EXPECT_EQ(clip.right, 10);
    ASSERT_TRUE(RestoreDC(d.dc, saved));
    SIZE size{};
    GetTextExtentPoint32W(d.dc, u"a", 1, &size);
    // A line height of 12 shows that the font of the fixture is selected again and not the one of
    // 20.
    EXPECT_EQ(size.cy, 12);
    EXPECT_EQ(GetTextColor(d.dc), RGB(0, 0, 0));
    GetClipBox(d.dc, &clip);
    EXPECT_GT(clip.right, 10);
    EXPECT_FALSE(RestoreDC(d.dc, saved));  // that state is gone
    // RestoreDC has taken this font out of the DC, so it can be deleted while the DC still exists.
    DeleteObject(big);
}

TEST(Gdi, FillsAndGradientsAreRecorded) {
    Dc d;
    SetBkColor(d.dc, RGB(9, 8, 7));
    RECT r{1, 2, 30, 40};
    // With ETO_OPAQUE the rectangle is filled in the background colour even though the text is
    // empty. Only a fill is recorded, which is why two records are expected and not three.
    ExtTextOutW(d.dc, 0, 0, ETO_OPAQUE, &r, u"", 0, nullptr);
    // The channels of a TRIVERTEX have 16 bits with the 8-bit value in the upper byte: 0x9F00 is
    // 159 and 0xD900 is 217.
    TRIVERTEX v[2] = {{0, 0, 0x0400, 0x9F00, 0xD900, 0}, {100, 50, 0xF500, 0xF500, 0xF600, 0}};
    // The two numbers are indexes into the vertex array, giving the upper left and the lower right
    // corner.
    GRADIENT_RECT g{0, 1};
    ASSERT_TRUE(GradientFill(d.dc, v, 2, &g, 1, GRADIENT_FILL_RECT_V));
    const auto& rec = win32::Drawing(d.dc);
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].kind, win32::DrawRecord::Fill);
    EXPECT_EQ(rec[0].color, RGB(9, 8, 7));
    EXPECT_EQ(rec[1].kind, win32::DrawRecord::Gradient);
    EXPECT_EQ(rec[1].color, RGB(4, 159, 217));
    EXPECT_EQ(rec[1].color2, RGB(245, 245, 246));
    EXPECT_EQ(rec[1].rect.right, 100);
}

// Lines and rectangles take the selected pen and brush: the defaults until one is chosen, nothing for a hollow one.
TEST(Gdi, ShapesUseTheSelectedPenAndBrush) {
    // Rectangle records a fill with the brush and then a frame with the pen. Nothing is selected
    // yet, so the first shapes come out with a black pen and a white brush.
    Dc d;
    MoveToEx(d.dc, 1, 2, nullptr);
    LineTo(d.dc, 10, 20);
    Rectangle(d.dc, 0, 0, 5, 5);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(d.dc, red);
    SelectObject(d.dc, blue);
    Rectangle(d.dc, 0, 0, 6, 6);
    // Only the pen changes here. The blue brush stays selected, so the next rectangle gives a fill
    // without a frame.
    SelectObject(d.dc, GetStockObject(NULL_PEN));
    LineTo(d.dc, 30, 40);  // moves without a line
    Rectangle(d.dc, 0, 0, 7, 7);
    SelectObject(d.dc, GetStockObject(NULL_BRUSH));
    // With neither pen nor brush this rectangle leaves no record, so the list below ends with the
    // one of size 7.
    Rectangle(d.dc, 0, 0, 8, 8);

    struct Expected {
        win32::DrawRecord::Kind kind;
        RECT rect;
        COLORREF color;
    } expected[] = {
        {win32::DrawRecord::Line, {1, 2, 10, 20}, RGB(0, 0, 0)},
        {win32::DrawRecord::Fill, {0, 0, 5, 5}, RGB(255, 255, 255)},
        {win32::DrawRecord::Frame, {0, 0, 5, 5}, RGB(0, 0, 0)},
        {win32::DrawRecord::Fill, {0, 0, 6, 6}, RGB(0, 0, 255)},
        {win32::DrawRecord::Frame, {0, 0, 6, 6}, RGB(255, 0, 0)},
        {win32::DrawRecord::Fill, {0, 0, 7, 7}, RGB(0, 0, 255)},
    };
    const auto& rec = win32::Drawing(d.dc);
    ASSERT_EQ(rec.size(), std::size(expected));
    for (size_t i = 0; i < rec.size(); ++i) {
        EXPECT_EQ(rec[i].kind, expected[i].kind) << i;
        EXPECT_EQ(rec[i].rect.right, expected[i].rect.right) << i;
        EXPECT_EQ(rec[i].rect.bottom, expected[i].rect.bottom) << i;
        EXPECT_EQ(rec[i].rect.left, expected[i].rect.left) << i;
        EXPECT_EQ(rec[i].color, expected[i].color) << i;
    }
    POINT pos{};
    // MoveToEx hands back the position it replaces. It is still where the line without a pen
    // ended, so the rectangles drawn since did not move it.
    MoveToEx(d.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, 30);
    // The hollow pen and brush have replaced both objects in the DC, so they can be deleted before
    // it.
    DeleteObject(red);
    DeleteObject(blue);
}

// SelectObject returns what it replaces: first the DC's own font, then a, then b. Putting the
// first one back frees both fonts for deletion.
TEST(Gdi, SelectObjectAnswersThePreviousObjectAndDeletedObjectsGo) {
    // Counted before the DC is made, so the comparison at the end covers the DC as well as the two
    // fonts.
    const int before = win32::LiveGdiObjects();
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT a = MakeFont(-10);
    HFONT b = MakeFont(-14);
    HGDIOBJ first = SelectObject(dc, a);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(SelectObject(dc, b), a);
    EXPECT_EQ(SelectObject(dc, first), b);
    LOGFONTW f{};
    EXPECT_EQ(GetObjectW(b, sizeof(f), &f), static_cast<int>(sizeof(f)));
    EXPECT_EQ(f.lfHeight, -14);
    DeleteObject(a);
    DeleteObject(b);
    DeleteDC(dc);
    EXPECT_EQ(win32::LiveGdiObjects(), before);
}

TEST(Gdi, VirtualScreenGivesMonitorsAndWorkAreas) {
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, 1920);
    EXPECT_EQ(work.bottom, 1040);

    // Each monitor is given as its whole area, its work area, its dpi and whether it is the
    // primary one. SPI_GETWORKAREA answers for the primary, hence the top of 40.
    win32::SetVirtualScreen({{{0, 0, 1920, 1080}, {0, 40, 1920, 1080}, 96, true},
                             {{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}, 144, false}});
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.top, 40);

    MONITORINFO info{};
    // GetMonitorInfoW needs the size of the structure filled in before the call.
    info.cbSize = sizeof(info);
    RECT onSecond{2000, 100, 2100, 200};
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&onSecond, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcWork.bottom, 984);
    EXPECT_EQ(info.dwFlags, 0u);
    // This rectangle touches no monitor. MONITOR_DEFAULTTONULL then gives null, while
    // MONITOR_DEFAULTTONEAREST gives the second monitor, whose left edge is 1920.
    RECT farAway{5000, 5000, 5010, 5010};
    EXPECT_EQ(MonitorFromRect(&farAway, MONITOR_DEFAULTTONULL), nullptr);
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&farAway, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcMonitor.left, 1920);
    // The virtual screen spans both monitors: 1920 pixels plus 1280 more make 3200.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
}
