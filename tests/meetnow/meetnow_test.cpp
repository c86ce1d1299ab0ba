// The Meet Now bar and the owner-drawn button and date text: what they draw on recording DCs, where the button
// sits, and what a click asks of the framework and of telemetry.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "../rows/rows_fixture.h"
#include "ActionView.h"
#include "DateStatic.h"
#include "KelvoServiceProvider.h"
#include "MeetingMgr.h"
#include "MeetingSink.h"
#include "MeetingTelemetryManager.h"
#include "fw/StandIns.h"
#include "fw/World.h"
#include "tkl/TklWindow.h"

using rowstest::OfKind;
using rowstest::Repainted;

namespace {

constexpr int kButtonId = 20079;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Stands in for the tab's window: a library dialog that passes everything on.
struct Host : QZ::CMessageChainT<HWND> {
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
        return NextProcessWindowMessage(msg, w, l, r, id);
    }
};

struct Bar : ::testing::Test {
    fw::World world;
    Host host;
    HWND dialog = nullptr;
    std::unique_ptr<CMeetingSink> sink;
    CActionView bar;

    void SetUp() override {
        rowstest::Load();
        // These objects are shared across tests, so each SetUp points them at its own world. The
        // telemetry reset likewise clears a meeting type noted by an earlier test.
        CKelvoServiceProvider::getInstance()->SetServiceFactory(&world.serviceFactory());
        CMeetingMgr::GetInstance()->SetMeetingService(&world.meetingService());
        CMeetingTelemetryManager::GetInstance()->Reset();
        sink = std::make_unique<CMeetingSink>(&world.serviceFactory());
        QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", &host,
                                        rowstest::Module(), 20048, nullptr, 0, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
    QZ::CTklWin* Parent() { return QZ::CTklWin::FromHWND(dialog); }
    QZ::CTklWin* Button() { return bar.GetDlgItem(kButtonId); }
    void CreateBar() { ASSERT_TRUE(bar.Create(Parent(), 20053)); }
    // Does by hand what the tab does: gives the bar the observer that its clicks go to. The bar
    // gets a raw pointer, and the sink is declared before the bar, so it is destroyed after it.
    void GiveObserver() {
        int type = 0;
        void* face = nullptr;
        sink->GetObserver(type, &face);
        bar.m_pUIObserver = static_cast<IUIObserver*>(face);
    }
};

}  // namespace

// The account is read when the bar is created and again on UpdateMeetNowButton. A change between
// the two leaves the button as it was.
TEST_F(Bar, ButtonIsEnabledAtCreationOnlyForAUsableAccountAndFollowsOnlyWhenUpdated) {
    world.meetingAccountUsable(true);
    CreateBar();
    ASSERT_NE(Button(), nullptr);
    EXPECT_TRUE(Button()->IsWindowEnabled());

    world.meetingAccountUsable(false);
    EXPECT_TRUE(Button()->IsWindowEnabled());  // nobody told the bar yet
    bar.UpdateMeetNowButton();
    EXPECT_FALSE(Button()->IsWindowEnabled());
    world.meetingAccountUsable(true);
    bar.UpdateMeetNowButton();
    EXPECT_TRUE(Button()->IsWindowEnabled());
}

TEST_F(Bar, UnusableOrMissingAccountServiceAtCreationLeavesTheButtonDisabled) {
    CreateBar();
    EXPECT_FALSE(Button()->IsWindowEnabled());
    bar.DestroyWindow();

    // No account service to ask (state -1).
    world.meetingAccountUsable(true);
    // The account was made usable just before, so the missing service alone can explain the
    // disabled button.
    world.answers().set("MeetingService::getMeetingAccountService", 0);
    CActionView other;
    ASSERT_TRUE(other.Create(Parent(), 20053));
    EXPECT_FALSE(other.GetDlgItem(kButtonId)->IsWindowEnabled());
}

TEST_F(Bar, UpdateWithoutAWindowDoesNothing) {
    bar.UpdateMeetNowButton();  // never created
    EXPECT_FALSE(bar.m_btnMeetNow.IsValid());
}

// The click travels from the button through the bar to the observer, which starts the meeting
// through the framework. An empty type becomes "instant".
TEST_F(Bar, ClickStartsAnInstantMeetingAndNotesTheType) {
    world.meetingAccountUsable(true);
    CreateBar();
    GiveObserver();
    Button()->Click();
    EXPECT_EQ(world.calls().count("MeetingSessionService::startInstantMeeting"), 1u);
    EXPECT_EQ(CMeetingTelemetryManager::GetInstance()->GetMeetingType(), "instant");
}

// The type is written just when none is set, so "scheduled" survives both clicks, yet each click
// still starts a meeting.
TEST_F(Bar, SecondClickKeepsATypeAlreadySet) {
    world.meetingAccountUsable(true);
    CreateBar();
    GiveObserver();
    CMeetingTelemetryManager::GetInstance()->SetMeetingTypeScheduled();
    Button()->Click();
    Button()->Click();
    EXPECT_EQ(world.calls().count("startInstantMeeting"), 2u);
    EXPECT_EQ(CMeetingTelemetryManager::GetInstance()->GetMeetingType(), "scheduled");
}

TEST_F(Bar, ClickBeforeTheTabGivesAnObserverIsSwallowed) {
    world.meetingAccountUsable(true);
    CreateBar();
    Button()->Click();
    // Calls can be counted by the bare method name, as the count of two in the previous test
    // shows, so zero here means that no start was asked for.
    EXPECT_EQ(world.calls().count("startInstantMeeting"), 0u);
    EXPECT_EQ(CMeetingTelemetryManager::GetInstance()->GetMeetingType(), "");
}

// At 96 dpi the margin is 12 and the button 32 high: a bar 400 wide gives 12 to 388 across and 12
// to 44 down. At 144 dpi these scale by 1.5 to 18 and 48, giving 18 to 582 and 18 to 66. At 192
// dpi a width of 30 less the right margin of 24 leaves 6, left of the start at 24, so the right
// edge is held at 24 and the width is 0.
TEST_F(Bar, ButtonFillsTheBarWidthBelowTheMarginAtEachDpi) {
    const struct {
        int dpi;
        int width;
        RECT expected;
    } cases[] = {{96, 400, {12, 12, 388, 44}}, {144, 600, {18, 18, 582, 66}}, {192, 30, {24, 24, 24, 88}}};
    for (const auto& c : cases) {
        // The scale is set on the parent before the view is created, so the view is built and laid
        // out under it.
        win32::SetWindowDpi(dialog, static_cast<UINT>(c.dpi));
        CActionView view;
        ASSERT_TRUE(view.Create(Parent(), 20053));
        // Placed low in its parent, as the tab puts it: the button stays inside the bar; a bar narrower than
        // the margins leaves it empty.
        view.MoveWindow(0, 400, c.width, MulDiv(56, c.dpi, 96));
        RECT rc{};
        // The expected top is 12 at 96 dpi although the bar sits at 400, so the rectangle is
        // compared as relative to the bar, not to the screen.
        view.GetDlgItem(kButtonId)->GetWindowRect(&rc);
        EXPECT_EQ(rc.left, c.expected.left) << c.dpi;
        EXPECT_EQ(rc.top, c.expected.top) << c.dpi;
        EXPECT_EQ(rc.right - rc.left, c.expected.right - c.expected.left) << c.dpi;
        EXPECT_EQ(rc.bottom - rc.top, c.expected.bottom - c.expected.top) << c.dpi;
        view.DestroyWindow();
    }
}

TEST_F(Bar, ButtonDrawsThreeSlicesAndItsTextInTheLightWhiteFont) {
    world.meetingAccountUsable(true);
    CreateBar();
    bar.MoveWindow(0, 0, 480, 56);
    const auto shown = Repainted(Button()->GetHWND());
    const auto pics = OfKind(shown, win32::DrawRecord::Picture);
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_EQ(pics[0].id, 50447);
    EXPECT_EQ(pics[1].id, 50448);
    EXPECT_EQ(pics[2].id, 50449);
    EXPECT_EQ(pics[0].rect.left, 0);
    // The bar is 480 wide with a margin of 12 on either side, so the button is 456 wide. The
    // slices are in the button's own coordinates, from 0 to 456.
    EXPECT_EQ(pics[2].rect.right, 456);
    const auto texts = OfKind(shown, win32::DrawRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Meet Now");
    EXPECT_EQ(texts[0].color, kWhite);
    EXPECT_EQ(texts[0].font.lfWeight, 300);
    // A negative height asks for the character height, 13 px here, rather than the cell height.
    EXPECT_EQ(texts[0].font.lfHeight, -13);
    EXPECT_EQ(std::u16string(texts[0].font.lfFaceName), u"Segoe UI");
}

TEST_F(Bar, PressedStateDrawsTheNormalFrameAndShowsTheHand) {
    CreateBar();
    world.meetingAccountUsable(true);
    // The bar was created while the account was still unusable, so this update is needed to enable
    // the button before the mouse messages.
    bar.UpdateMeetNowButton();
    HWND button = Button()->GetHWND();
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    EXPECT_NE(win32::CurrentCursorId(), 32649);  // resting: no hand

    SendMessageW(button, WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    // State 4 is the pushed flag. SendMessageW returns after the message is handled, so the state
    // can be read at once.
    ASSERT_EQ(Button()->SendMessage(BM_GETSTATE), 4);
    SendMessageW(button, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(win32::CurrentCursorId(), 32649);
    const auto pics = OfKind(Repainted(button), win32::DrawRecord::Picture);
    ASSERT_EQ(pics.size(), 3u);
    for (const auto& p : pics) EXPECT_EQ(p.flags, 0u) << p.id;  // states above 3 draw as 0
}

TEST_F(Bar, ButtonWithoutPicturesLeavesPaintingToTheLibrary) {
    CreateBar();
    // Null pictures make the button decline its own drawing. The text still appears, but in
    // another font, which tells the two paths apart.
    bar.m_btnMeetNow.SetPictures(nullptr, nullptr, nullptr);
    const auto shown = Repainted(Button()->GetHWND());
    EXPECT_TRUE(OfKind(shown, win32::DrawRecord::Picture).empty());
    const auto texts = OfKind(shown, win32::DrawRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Meet Now");
    EXPECT_NE(texts[0].font.lfWeight, 300);  // the library's own font, not the override
}

TEST_F(Bar, BarPaintsItsWhiteBackgroundThroughTheChain) {
    CreateBar();
    bool filledWhite = false;
    // Several fills may be recorded, and one white one among them is enough.
    for (const auto& r : OfKind(Repainted(bar.GetHWND()), win32::DrawRecord::Fill)) filledWhite |= r.color == kWhite;
    EXPECT_TRUE(filledWhite);
}

// ----- date text -------------------------------------------------------------------------------------------------

namespace {

// Setup for the date text: the control comes from a dialog template and is then subclassed, so
// that its paint messages reach the object under test. The memory DC is for the test that looks at
// a DC after painting.
struct Date : ::testing::Test {
    Host host;
    HWND dialog = nullptr;
    CDateStatic date;
    HDC dc = nullptr;
    void SetUp() override {
        rowstest::Load();
        QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", &host,
                                        rowstest::Module(), 20032, nullptr, 0, 0);
        ASSERT_NE(dialog, nullptr);
        date.Attach(QZ::CTklWin::FromHWND(dialog)->GetDlgItem(20029));
        ASSERT_TRUE(date.SubclassWindow(&date));
        date.SetFont(CreateSubItemFont(10, 96));  // 13 px high, 7 px a character
        date.SetTextColor(RGB(63, 63, 63));
        dc = CreateCompatibleDC(nullptr);
    }
    void TearDown() override {
        DeleteDC(dc);
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
};

}  // namespace

// The text is 14 x 7 = 98 px wide, so its left edge is (190 - 98) / 2 = 46 and its right edge 144.
// Vertically (20 - 13) / 2 gives 3, rounded down, and 3 + 13 = 16.
TEST_F(Date, TextIsCentredInTheControlAndTheDcIsPutBack) {
    // The control is 190 x 20.
    SetTextColor(dc, RGB(1, 2, 3));
    date.SetWindowTextW(u"Monday, Dec 28");  // 14 characters: 98 px
    const auto texts = OfKind(Repainted(date.GetHWND()), win32::DrawRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"Monday, Dec 28");
    EXPECT_EQ(texts[0].layout.left, 46);
    EXPECT_EQ(texts[0].layout.right, 144);
    EXPECT_EQ(texts[0].layout.top, 3);
    EXPECT_EQ(texts[0].layout.bottom, 16);
    EXPECT_EQ(texts[0].color, RGB(63, 63, 63));
    EXPECT_EQ(texts[0].bkMode, TRANSPARENT);
    EXPECT_EQ(texts[0].font.lfHeight, -13);
    // A paint DC is gone once painted: the DC is seen put back on one the test holds.
    EXPECT_EQ(date.GetTklWin()->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0), 0);
    EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
    // OPAQUE is the default mode of a new DC and the test never sets it, so finding it here shows
    // that the TRANSPARENT used for drawing was undone.
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

// 38 x 7 = 266 px does not fit in 190, so the end is replaced by dots. The height does not change,
// hence the same 3 and 16 as for the short text.
TEST_F(Date, TextWiderThanTheControlIsCutWithAnEllipsisAndStaysVerticallyCentred) {
    date.SetWindowTextW(u"Wednesday, September 30, 2026 and more");  // 38 characters: 266 px
    const auto texts = OfKind(Repainted(date.GetHWND()), win32::DrawRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_LT(texts[0].text.size(), 38u);
    EXPECT_EQ(texts[0].text.substr(texts[0].text.size() - 3), u"...");
    EXPECT_GE(texts[0].rect.left, 0);
    EXPECT_LE(texts[0].rect.right, 190);
    EXPECT_EQ(texts[0].layout.top, 3);
    EXPECT_EQ(texts[0].layout.bottom, 16);
}
