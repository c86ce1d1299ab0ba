// Row sub-items drawn on recording DCs: colours and fonts per draw state, alignment, DPI, ellipsis, the time line
// in the user's locale and the three-slice action buttons.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "MeetingSubItemView.h"
#include "rows_fixture.h"
#include "tkl/TklWindow.h"

using rowstest::Pictures;
using rowstest::Texts;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// Each test gets the module's resources, the en-US locale and a fresh recording DC. Tests that
// draw several cases make a further DC for each, so that a count such as "one text" refers to a
// single drawing.
struct Rows : ::testing::Test {
    HDC dc = nullptr;
    void SetUp() override {
        rowstest::Load();
        W32SetUserLocale("en-US");
        dc = CreateCompatibleDC(nullptr);
    }
    void TearDown() override {
        DeleteDC(dc);
        // The locale is a setting outside the fixture, and one of the tests switches it to en-GB.
        W32SetUserLocale("en-US");
    }
    // Draws the sub-item as its row would, in a row rectangle at (0,0).
    void DrawIn(QZ::CViewSubItem& sub, int state, RECT row = {0, 0, 300, 80}) { sub.OnDrawItem(dc, row, state); }
};

SYSTEMTIME At(int month, int day, int hour, int minute) {
    // The fields not set below, the day of the week among them, stay 0 whatever the date is.
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = static_cast<WORD>(month);
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    return t;
}

}  // namespace

TEST(ColourTable, IndicesGiveTheTabsColours) {
    const struct {
        int index;
        COLORREF colour;
    } cases[] = {{0, RGB(245, 245, 246)}, {3, RGB(4, 159, 217)},  {4, RGB(4, 159, 217)},   {5, RGB(245, 245, 246)},
                 {8, RGB(79, 80, 81)},    {9, RGB(0, 0, 0)},      {10, RGB(0, 0, 0)},      {11, RGB(30, 42, 60)},
                 {12, RGB(52, 53, 55)},   {14, RGB(133, 134, 136)}, {18, RGB(154, 155, 157)}, {22, RGB(4, 159, 217)},
                 {25, RGB(174, 174, 175)}, {26, RGB(0, 115, 204)}, {27, RGB(174, 174, 175)}, {29, RGB(4, 159, 217)},
                 {30, kWhite},            {31, kWhite},           {-1, RGB(0, 0, 0)},      {32, RGB(0, 0, 0)}};
    // -1 and 32 lie just outside the table and must give black instead of a read beyond it.
    // Indices 9 and 10 are black as well, so black alone does not tell a bad index.
    for (const auto& c : cases) EXPECT_EQ(GetColor(c.index), c.colour) << c.index;
}

TEST_F(Rows, TextLinesPickFontAndColourByTheFirstStateRuleThatHolds) {
    struct Case {
        const char* view;
        int state;
        COLORREF colour;
        LONG height;
    };
    // The order of the rules shows in states that combine bits: 1 alone turns the location white,
    // but 3, which is 1 with 2, keeps the normal colour. Bit 0x1000 turns the plain lines white
    // together with 2 or 4, while the details link needs 0x1001. The heights are what 10 and 8
    // points come to at 96 dpi: 10 * 96 / 72 = 13.3 and 8 * 96 / 72 = 10.7, rounded and negative
    // for character height.
    const Case cases[] = {
        {"subject", 0, RGB(52, 53, 55), -13},        {"subject", 4, RGB(52, 53, 55), -13},
        {"subject", 1, kWhite, -13},                 {"subject", 0x1004, kWhite, -13},
        {"subject", 2, RGB(52, 53, 55), -13},        // no hot font: the normal one
        {"host", 0, RGB(154, 155, 157), -11},        {"host", 0x1002, kWhite, -11},
        {"location", 3, RGB(154, 155, 157), -11},    {"location", 1, kWhite, -11},
        {"details", 0x1004, RGB(4, 159, 217), -11},  // a link in a selected branch keeps its normal look
        {"details", 0x1001, kWhite, -11},            {"room", 2, RGB(4, 159, 217), -11},
        {"room", 1, kWhite, -11},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CTextViewSubItem> view;
        const std::string name = c.view;
        if (name == "subject") view = std::make_unique<CMeetingSubjectView>(nullptr);
        if (name == "host") view = std::make_unique<CMeetingHostView>(nullptr);
        if (name == "location") view = std::make_unique<CMeetingLocationView>(nullptr);
        if (name == "details") view = std::make_unique<CMeetingDetailView>(nullptr);
        if (name == "room") view = std::make_unique<CTQRJoinInMeravoView>(nullptr);
        // The two links get their text when they are constructed; setting one here would hide a
        // failure to do so.
        if (name != "details" && name != "room") view->SetText(u"Weekly sync");
        view->SetBounds(30, 6, 200, 20, QZ::TKL_ALIGN_LEFT, QZ::TKL_ALIGN_TOP);

        HDC one = CreateCompatibleDC(nullptr);
        // Taken before the drawing, to check afterwards that the view selected its own font out
        // again. A font still selected in a DC cannot be deleted properly.
        HGDIOBJ before = GetCurrentObject(one, OBJ_FONT);
        view->OnDrawItem(one, RECT{0, 0, 300, 80}, c.state);
        auto texts = Texts(one);
        ASSERT_EQ(texts.size(), 1u) << name << " " << c.state;
        EXPECT_EQ(texts[0].color, c.colour) << name << " " << c.state;
        EXPECT_EQ(texts[0].font.lfHeight, c.height) << name;
        EXPECT_EQ(std::u16string(texts[0].font.lfFaceName), u"Segoe UI");
        EXPECT_EQ(texts[0].font.lfWeight, 400);
        // DT_NOPREFIX keeps an ampersand in a title as it is instead of underlining the next
        // letter, and DT_VCENTER has an effect only with DT_SINGLELINE.
        EXPECT_EQ(texts[0].flags, UINT{DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER});
        EXPECT_EQ(GetCurrentObject(one, OBJ_FONT), before);  // font put back
        // A new DC starts with black text, so 0 means that the colour was restored too.
        EXPECT_EQ(GetTextColor(one), 0u);
        DeleteDC(one);
    }
}

TEST_F(Rows, LinksCarryTheirStringTableTexts) {
    // No SetText or SetHint is called: the constructors fetch the texts, so the string table must
    // have been registered by the fixture before.
    CMeetingDetailView details(nullptr);
    EXPECT_EQ(details.GetText(), u"More Details");
    EXPECT_EQ(details.GetHint(), u"View More Details");
    CTQRJoinInMeravoView host(nullptr, 2008), attendee(nullptr, 2009);
    EXPECT_EQ(host.GetText(), u"Join in Meravo");
    EXPECT_EQ(attendee.GetHint(), u"Join in Meravo");
}

TEST_F(Rows, AlignmentPlacesTheTextAndANarrowBoxEndsInAnEllipsis) {
    CMeetingSubjectView subject(nullptr);
    subject.SetText(u"Quarterly planning review");  // 25 characters of 7 pixels
    subject.SetBounds(12, 8, 70, 20, QZ::TKL_ALIGN_RIGHT, QZ::TKL_ALIGN_TOP);
    // The row does not begin at the origin, which shows that bounds count from the row's edges.
    // For right alignment the 12 is the gap to the right edge: 310 - 12 = 298, and 70 less gives
    // 228. The top is 100 + 8.
    DrawIn(subject, 0, RECT{10, 100, 310, 180});
    auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].layout.right, 310 - 12);
    EXPECT_EQ(texts[0].layout.left, 310 - 12 - 70);
    EXPECT_EQ(texts[0].layout.top, 108);
    EXPECT_EQ(texts[0].text.substr(texts[0].text.size() - 3), u"...");
    // Ten characters of 7 pixels fill the 70, and the three dots count among them.
    EXPECT_LE(static_cast<int>(texts[0].text.size()) * 7, 70);

    RECT size{};
    // Measuring ignores the 70 pixel bounds and gives the width of the whole text, 175.
    subject.CalcTextRect(size, true);
    EXPECT_EQ(size.right, 25 * 7);
    EXPECT_EQ(size.bottom, 13);
}

TEST_F(Rows, EmptyTextDrawsNothingAndAViewWithoutFontsUsesTheDcs) {
    CMeetingSubjectView empty(nullptr);
    // Drawn in state 1, for which a subject with text would be drawn in white.
    DrawIn(empty, 1);
    EXPECT_TRUE(Texts(dc).empty());
    EXPECT_EQ(GetTextRect(u"", nullptr).right, 0);

    CTextViewSubItem plain(nullptr, 7);
    plain.SetText(u"x");
    plain.SetBounds(0, 0, 50, 20, QZ::TKL_ALIGN_LEFT, QZ::TKL_ALIGN_TOP);
    // A colour that the views do not use by themselves, so finding it in the record shows that it
    // came from the DC. State 1 must not change it, as this view has no colours of its own.
    SetTextColor(dc, RGB(1, 2, 3));
    DrawIn(plain, 1);
    auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, RGB(1, 2, 3));
    EXPECT_EQ(texts[0].font.lfHeight, -12);  // the system font
}

TEST_F(Rows, FontsAndButtonSlicesFollowTheOwnersDpiAndFontsAreDeletedWithTheView) {
    // Creating the dialog takes a message chain; this one handles nothing and passes each message
    // on.
    struct Owner : QZ::CMessageChainT<HWND> {
        bool ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
            return NextProcessWindowMessage(msg, w, l, r, id);
        }
    } chain;
    HWND dialog = nullptr;
    QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::CTklWindow*>(nullptr), &dialog, u"", &chain, rowstest::Module(),
                                    31062, nullptr, 0, 0);
    ASSERT_NE(dialog, nullptr);
    // Has to come before the views are built, because they make their fonts for the owner's DPI in
    // their constructors.
    win32::SetWindowDpi(dialog, 144);
    QZ::CTklWin* owner = QZ::CTklWin::FromHWND(dialog);

    // Counted once the dialog exists, so that the difference later comes from the views alone.
    const int live = win32::LiveGdiObjects();
    {
        CMeetingSubjectView subject(owner);
        CMeetingHostView host(owner);
        CMeetingActionView button(owner, 2006);
        LOGFONTW lf{};
        GetObjectW(subject.m_hNormalFont, sizeof(lf), &lf);
        // 10 points at 144 dpi are 10 * 144 / 72 = 20, and the 8 points of the host line are 16.
        EXPECT_EQ(lf.lfHeight, -20);
        GetObjectW(host.m_hSelectedFont, sizeof(lf), &lf);
        EXPECT_EQ(lf.lfHeight, -16);
        EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(lf.lfQuality, DRAFT_QUALITY);
        GetObjectW(button.GetFont(), sizeof(lf), &lf);
        EXPECT_EQ(lf.lfHeight, -20);
        // The button's slices and its minimum width scale as its text does: 4 + 49 + 4 by 24 at 96 dpi.
        button.SetAction(u"Join", u"", 1, false);
        RECT size{};
        button.CalcTextRect(size, false);
        // At one and a half times the size, the 4 pixel ends become 6 and the minimum of 49
        // becomes 73.5, rounded to 74; the height of 24 becomes 36.
        EXPECT_EQ(size.right, 6 + 74 + 6);
        EXPECT_EQ(size.bottom, 36);
        button.SetBounds(12, 8, size.right, size.bottom, QZ::TKL_ALIGN_RIGHT, QZ::TKL_ALIGN_TOP);
        HDC one = CreateCompatibleDC(nullptr);
        button.OnDrawItem(one, RECT{0, 0, 300, 80}, 0);
        const auto pics = Pictures(one);
        ASSERT_EQ(pics.size(), 3u);
        EXPECT_EQ(pics[0].rect.right - pics[0].rect.left, 6);
        EXPECT_EQ(pics[2].rect.right - pics[2].rect.left, 6);
        DeleteDC(one);
        CMeetingTimeView time(owner);
        // Shows that the views do hold objects that this count sees; without it the equality after
        // the block could hold for views that make none.
        EXPECT_GT(win32::LiveGdiObjects(), live);
    }
    EXPECT_EQ(win32::LiveGdiObjects(), live);
    // The views keep to this window as their owner, so it goes after the block that ends them.
    DestroyWindow(dialog);
}

TEST_F(Rows, ALinkSetsTheHandOnlyWhileEnabled) {
    CMeetingDetailView link(nullptr);
    link.OnMouseMove(POINT{1, 1});
    // 32649 is the system's hand cursor, IDC_HAND, and 32512 is the arrow, IDC_ARROW.
    EXPECT_EQ(win32::CurrentCursorId(), 32649);
    link.OnMouseLeave();
    EXPECT_EQ(win32::CurrentCursorId(), 32512);

    // The arrow is already back from the leave above, so a disabled link that set the hand would
    // be noticed.
    link.m_bEnable = false;
    link.OnMouseMove(POINT{1, 1});
    EXPECT_EQ(win32::CurrentCursorId(), 32512);
}

TEST_F(Rows, HostLineOfAnUnknownContactIsTheAddress) {
    EXPECT_EQ(MakeHostText(u"ann@example.com"), u"ann@example.com (Host)");
}

TEST_F(Rows, TimeTextsFollowTheDayRelationAndTheUsersFormats) {
    const struct {
        const char* locale;
        int relation;
        const char16_t* text;
    } cases[] = {
        {"en-US", 0, u"9:00AM - 10:30AM"}, {"en-US", 1, u"9:00AM - 6/13"}, {"en-US", 2, u"6/11 - 6/13"},
        {"en-US", 3, u"6/11 - 10:30AM"},   {"en-US", 7, u" - "},          {"en-GB", 0, u"09:00 - 10:30"},
        {"en-GB", 2, u"11/06 - 13/06"},
    };
    for (const auto& c : cases) {
        // Set before the view is built and given its times, so that they are formatted for this
        // user: en-GB puts the day first and has a 24-hour clock without a mark.
        W32SetUserLocale(c.locale);
        CMeetingTimeView time(nullptr);
        time.SetTimes(At(6, 11, 9, 0), At(6, 13, 10, 30), c.relation);
        EXPECT_EQ(time.GetText(), c.text) << c.locale << " " << c.relation;
        EXPECT_EQ(time.GetHint(), c.text);
    }
}

TEST_F(Rows, TimeLineDrawsTheMarkInItsOwnFontRightAfterTheTime) {
    CMeetingTimeView time(nullptr);
    time.SetTimes(At(6, 12, 9, 0), At(6, 12, 10, 30), 0);
    time.SetBounds(30, 25, 200, 11, QZ::TKL_ALIGN_LEFT, QZ::TKL_ALIGN_TOP);
    RECT size{};
    time.CalcTextRect(size, false);
    // The five pieces have 4 + 2 + 3 + 5 + 2 = 16 characters, 96 pixels in all.
    EXPECT_EQ(size.right, 16 * 6);  // "9:00" "AM" " - " "10:30" "AM" at 6 pixels a character
    EXPECT_EQ(size.bottom, 11);

    DrawIn(time, 0);
    auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 5u);
    // Font A (times and separator) first, then font B (the marks).
    const char16_t* order[] = {u"9:00", u" - ", u"10:30", u"AM", u"AM"};
    // Offsets follow reading order though the records do not: "9:00" ends at 24, where the first
    // mark begins; the separator starts at 36, "10:30" at 54 and the second mark at 84. Each is
    // the number of characters before it times 6, added to the left bound of 30.
    const int lefts[] = {30, 30 + 36, 30 + 54, 30 + 24, 30 + 84};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(texts[i].text, order[i]);
        EXPECT_EQ(texts[i].layout.left, lefts[i]) << i;
        EXPECT_EQ(texts[i].layout.top, 25);
        EXPECT_EQ(texts[i].color, RGB(133, 134, 136));
        EXPECT_EQ(texts[i].font.lfHeight, -11);
    }
    EXPECT_EQ(GetTextColor(dc), 0u);

    // A DC of its own keeps these records apart from the five drawn in the normal colour.
    HDC selected = CreateCompatibleDC(nullptr);
    time.OnDrawItem(selected, RECT{0, 0, 300, 80}, 0x1004);
    for (const auto& t : Texts(selected)) EXPECT_EQ(t.color, kWhite);
    DeleteDC(selected);
}

TEST_F(Rows, TimeLineOfADaySpanningMeetingDrawsOnlyDates) {
    CMeetingTimeView time(nullptr);
    // Relation 2 puts dates on both sides, which have no AM or PM mark, so three of the five
    // pieces remain: date, separator, date.
    time.SetTimes(At(6, 11, 9, 0), At(6, 13, 10, 30), 2);
    time.SetBounds(0, 0, 200, 11, QZ::TKL_ALIGN_LEFT, QZ::TKL_ALIGN_TOP);
    DrawIn(time, 1);
    auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 3u);  // the empty marks draw nothing
    EXPECT_EQ(texts[0].text, u"6/11");
    EXPECT_EQ(texts[2].text, u"6/13");
    EXPECT_EQ(texts[2].color, kWhite);
}

TEST_F(Rows, ActionButtonSizesFromItsPicturesAndTheTextRaisedToTheMinimum) {
    CMeetingActionView button(nullptr, 2007);
    // Starts with nonzero fields, so the check below shows that the call wrote an empty result; it
    // did not just leave the rectangle alone.
    RECT size{1, 1, 1, 1};
    button.CalcTextRect(size, false);
    EXPECT_TRUE(IsRectEmpty(&size));  // no kind yet
    // Without pictures the button refuses to draw and says so, and not even the text reaches the
    // DC.
    EXPECT_FALSE(button.Draw(dc, u"Join", RECT{0, 0, 57, 24}, 0, nullptr, 0));
    EXPECT_TRUE(win32::Drawing(dc).empty());

    button.SetAction(u"Join", u"Join this meeting now.", 1, false);
    button.CalcTextRect(size, false);
    EXPECT_EQ(size.right, 4 + 49 + 4);  // "Join" is 28 wide, under the 49 minimum
    EXPECT_EQ(size.bottom, 24);
    button.SetAction(u"Start online", u"", 1, false);
    button.CalcTextRect(size, false);
    // Twelve characters of 7 pixels make 84, above the minimum of 49, so the text's own width
    // counts here.
    EXPECT_EQ(size.right, 4 + 12 * 7 + 4);
}

TEST_F(Rows, ActionButtonDrawsGreenOrGreySlicesAndTheDisabledLook) {
    struct Case {
        int kind;
        bool disabled;
        int left, middle, right;
        COLORREF colour;
        int check;
    };
    const Case cases[] = {
        {1, false, 50293, 50294, 50295, kWhite, 0},
        {2, false, 50296, 50297, 50298, kWhite, 0},
        {1, true, 50293, 50294, 50295, RGB(174, 174, 175), 3},
        {2, true, 50296, 50297, 50298, RGB(174, 174, 175), 3},
    };
    for (const Case& c : cases) {
        CMeetingActionView button(nullptr, 2006);
        button.SetAction(u"Start", u"Start this meeting now.", 2, false);  // a kind change replaces the pictures
        // The call before gave the button the pictures of kind 2. For the kind 1 cases this one
        // must replace all three, or the ids checked below would still be those of the other kind.
        button.SetAction(u"Start", u"Start this meeting now.", c.kind, c.disabled);
        EXPECT_EQ(button.m_bEnable, !c.disabled);
        EXPECT_EQ(button.GetCheck(), c.check);
        button.SetBounds(12, 8, 57, 24, QZ::TKL_ALIGN_RIGHT, QZ::TKL_ALIGN_TOP);

        HDC one = CreateCompatibleDC(nullptr);
        button.OnDrawItem(one, RECT{0, 0, 300, 80}, 1);
        auto pics = Pictures(one);
        ASSERT_EQ(pics.size(), 3u);
        EXPECT_EQ(pics[0].id, c.left);
        EXPECT_EQ(pics[1].id, c.middle);
        EXPECT_EQ(pics[2].id, c.right);
        // A 57 wide button 12 pixels from the right edge of a 300 wide row spans 231 to 288. The
        // end slices keep their 4 pixels, 231 to 235 and 284 to 288, and the middle is stretched
        // over the 49 between them.
        EXPECT_EQ(pics[0].rect.left, 300 - 12 - 57);
        EXPECT_EQ(pics[0].rect.right, 300 - 12 - 53);
        EXPECT_EQ(pics[1].rect.right, 300 - 12 - 4);
        EXPECT_EQ(pics[2].rect.right, 300 - 12);
        EXPECT_EQ(pics[1].rect.top, 8);
        EXPECT_EQ(pics[1].rect.bottom, 32);
        // The disabled look reaches the pictures through the same value that GetCheck reports: 3
        // when disabled, 0 otherwise.
        for (const auto& p : pics) EXPECT_EQ(static_cast<int>(p.flags), c.check);
        auto texts = Texts(one);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, u"Start");
        EXPECT_EQ(texts[0].color, c.colour);
        EXPECT_EQ(texts[0].font.lfHeight, -13);
        // Transparent, so that the picture under the text is not painted over with the DC's
        // background colour.
        EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
        EXPECT_EQ(texts[0].flags, UINT{DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS});
        EXPECT_EQ(GetBkMode(one), OPAQUE);  // put back
        DeleteDC(one);
    }

    CMeetingActionView hidden(nullptr, 2007);
    hidden.SetAction(u"Join", u"", 1, false);
    // The button has an action and pictures, so its visibility alone keeps it from drawing. The
    // fixture's DC is unused until here, which makes an empty record conclusive.
    hidden.SetVisible(false);
    DrawIn(hidden, 0);
    EXPECT_TRUE(win32::Drawing(dc).empty());
}

// Views of one size draw with one font: a view that goes leaves the others' font alive, and the last one deletes it.
TEST_F(Rows, AViewThatGoesLeavesTheFontOfTheOthersOfItsSizeInUse) {
    const int live = win32::LiveGdiObjects();
    // Three views of one size, taking three, three and two of it; the first makes it.
    auto first = std::make_unique<CMeetingHostView>(nullptr);
    auto second = std::make_unique<CMeetingLocationView>(nullptr);
    auto third = std::make_unique<CMeetingDetailView>(nullptr);
    CMeetingSubjectView subject(nullptr);
    // Equal handles show that the font is shared; two fonts of the same size made separately would
    // have different ones.
    EXPECT_EQ(first->m_hNormalFont, second->m_hNormalFont);
    EXPECT_EQ(first->m_hNormalFont, third->m_hNormalFont);
    EXPECT_NE(first->m_hNormalFont, subject.m_hNormalFont);
    // This view was the one that made the font, so deleting it along with its maker would break
    // the two that remain.
    first.reset();
    { CMeetingLocationView passing(nullptr); }  // one more that comes and goes meanwhile
    second.reset();
    third->SetText(u"Room 4");
    third->SetBounds(30, 6, 200, 20, QZ::TKL_ALIGN_LEFT, QZ::TKL_ALIGN_TOP);
    HDC one = CreateCompatibleDC(nullptr);
    // Drawing proves that the handle is still good: a deleted font could not be selected, and the
    // text would come out in the DC's default font, 12 high instead of 11.
    third->OnDrawItem(one, RECT{0, 0, 300, 80}, 0);
    auto texts = Texts(one);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].font.lfHeight, -11);
    EXPECT_EQ(std::u16string(texts[0].font.lfFaceName), u"Segoe UI");
    DeleteDC(one);
    third.reset();
    // The shared font went with its last user. The one left over belongs to the subject, which
    // lives to the end of the test.
    EXPECT_EQ(win32::LiveGdiObjects(), live + 1);  // the subject's own size
}

// While the rows are rebuilt a text is measured once for each font it is shown in, not once for all of them.
TEST_F(Rows, TextSizesAreKeptPerFontWhileRowsAreRebuilt) {
    HFONT small = CreateSubItemFont(8, 96);
    HFONT big = CreateSubItemFont(12, 96);
    // Measured before a memo exists, as the reference for the size that the memo must give back.
    const RECT alone = GetTextRect(u"Room 4", big);
    {
        CRowLayoutMemo memo;
        const RECT s = GetTextRect(u"Room 4", small);
        const RECT b = GetTextRect(u"Room 4", big);
        // The small font is asked first on purpose: a memo that looked at the text alone would
        // return its size for the big one too.
        EXPECT_LT(s.bottom, b.bottom);
        EXPECT_EQ(b.right, alone.right);
        EXPECT_EQ(b.bottom, alone.bottom);
    }
    DeleteObject(small);
    DeleteObject(big);

    // The row views' shared fonts as well, and a shared font at another DPI.
    HFONT eight = TakeSharedSubItemFont(8, 96);
    HFONT ten = TakeSharedSubItemFont(10, 96);
    // Same points as the font above but another DPI, so it must be a font of its own: 10 points
    // are 13 pixels high at 96 dpi and 20 at 144.
    HFONT tenAt144 = TakeSharedSubItemFont(10, 144);
    {
        CRowLayoutMemo memo;
        const RECT e = GetTextRect(u"Room 4", eight);
        const RECT t = GetTextRect(u"Room 4", ten);
        const RECT t144 = GetTextRect(u"Room 4", tenAt144);
        EXPECT_LT(e.bottom, t.bottom);
        EXPECT_LT(t.bottom, t144.bottom);
    }
    // One release for each take. These fonts may be shared with row views, so they are given back
    // and not deleted directly as the two above are.
    for (HFONT font : {eight, ten, tenAt144}) ReleaseViewFont(font);
}

TEST_F(Rows, ImageTextFixedSizeAndOverrides) {
    CImageText image;
    // With automatic sizing off, the fixed rectangle decides and the length of the text has no
    // say.
    image.m_bAutoSize = false;
    image.m_rcFixed = RECT{0, 0, 90, 30};
    RECT out{};
    EXPECT_EQ(image.CalcRect(out, u"a very long text indeed", nullptr).right, 90);

    image.m_bAutoSize = true;
    image.m_nMinTextWidth = 49;
    EXPECT_EQ(image.CalcRect(out, u"ab", nullptr).right, 49);  // no pictures: 0 x 0 each
    image.SetPictures(QZ::CTklApp::GetPic(50293), QZ::CTklApp::GetPic(50294), QZ::CTklApp::GetPic(50295));
    HFONT big = CreateSubItemFont(12, 96);
    // Both overrides must win over what the caller passes: the call below gives no font and white,
    // yet the text comes out 16 high in the override colour.
    image.m_hFontOverride = big;
    image.m_clrOverride = RGB(9, 9, 9);
    // A slice narrower than the text: the text keeps its width, centred on the slice.
    EXPECT_TRUE(image.Draw(dc, u"Join", RECT{0, 0, 20, 24}, 0, nullptr, kWhite));
    auto texts = Texts(dc);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].color, RGB(9, 9, 9));
    EXPECT_EQ(texts[0].font.lfHeight, -16);
    EXPECT_EQ(texts[0].layout.right - texts[0].layout.left, 49);
    // The ends take 4 pixels each of the 20, so the middle slice runs from 4 to 16, 12 wide. The
    // text needs 49, which is 37 more: 18 go to the left and 19 to the right, giving -14 to 35.
    EXPECT_EQ(texts[0].layout.left, 4 - 18);
    EXPECT_EQ(texts[0].layout.right, 16 + 19);
    // The font is the test's own and the image merely borrows it, so it is deleted here, after the
    // last drawing.
    DeleteObject(big);
}
