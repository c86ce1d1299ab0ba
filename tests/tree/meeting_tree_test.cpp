// The meeting tree on the tab's layout: rows laid out from the day's records, the button and link each meeting
// gets, drawing on recording DCs, and clicks and keys through the tree control.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "../rows/rows_fixture.h"
#include "CalendarIntegrationController.h"
#include "KelvoServiceProvider.h"
#include "MeetingMgr.h"
#include "MeetingObserver.h"
#include "MeetingSubItemView.h"
#include "MeetingTreeItem.h"
#include "fw/StandIns.h"
#include "fw/World.h"
#include "tkl/TklWindow.h"
#include "win32/testing.h"

namespace {

// The tab's window: records the sub-item clicks the tree reports.
struct Parent : QZ::CMessageChainT<HWND> {
    // The sub-item ids in the order the clicks arrived. The fixture holds two of these recorders,
    // one given to the dialog at creation and one put on the tree's own parent, so a test can tell
    // which window received a click.
    std::vector<int> clicks;
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
        // For this command the lParam carries a pointer to the click record. Just the id is copied
        // out, so nothing here depends on how long the sender keeps that record.
        if (msg == WM_COMMAND && LOWORD(w) == 20081) {
            clicks.push_back(reinterpret_cast<QZ::TklSubItemClick*>(l)->subItemId);
            return true;
        }
        // Anything that isn't a click from control 20081 goes on down the chain, so the recorder
        // doesn't change how the window otherwise behaves.
        return NextProcessWindowMessage(msg, w, l, r, id);
    }
};

// A link under the tree: what the tree passes on.
struct Below : QZ::CMessageChainT<QZ::CTklWin*> {
    std::vector<UINT> seen;
    bool ProcessWindowMessage(QZ::CTklWin*, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
        // Three messages are noted and then forwarded like the rest. What is missing from the list
        // was therefore held back by a link above this one, not swallowed here.
        if (msg == WM_CHAR || msg == WM_DESTROY || msg == 0x725) seen.push_back(msg);
        return NextProcessWindowMessage(msg, w, l, r, id);
    }
};

// An observer that keeps the event ids it is asked to show; the other notifications are accepted
// and dropped.
struct DetailRequests : IUIObserver {
    std::vector<std::u16string> shown;
    void ResetToToday() override {}
    void OnLogout() override {}
    void SetSelectedDay(SYSTEMTIME&) override {}
    void RefreshMeeting() override {}
    void OnCalendarClosed() override {}
    void ShowCalendar() override {}
    void StartInstantMeeting() override {}
    void ShowMeetingDetail(const std::u16string& eventId) override { shown.push_back(eventId); }
    void StartMeeting(const std::u16string*) override {}
    void JoinMeeting(const std::u16string*) override {}
};

// A time in March 2026, the month the fixture's clock is set to. Fields not set here, the day of
// the week among them, stay zero.
SYSTEMTIME Day(int day, int hour = 0, int minute = 0) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = static_cast<WORD>(day);
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    return t;
}

// The fixture's clock uses this constant too, so "today" in the tables below and the current date
// seen by the code move together. Offsets such as kToday + 3 must stay within March.
constexpr int kToday = 10;

// A complete record: title, host, location and both times are filled in, so a test blanks just the
// fields it is about. The title contains the id, which keeps rows apart.
MeetingInfo Meeting(const std::u16string& id, bool host = true, int eventType = 1, int status = 1) {
    MeetingInfo m;
    m.EventID = id;
    m.EventTitle = u"Weekly sync " + id;
    m.HostEmail = u"lead@example.com";
    m.Location = u"Room 4";
    m.IsHost = host;
    m.EventType = eventType;
    m.Status = status;
    // The times stay on kToday at 9:30 to 10:00, half an hour after the clock's 9:00. The tables
    // vary the manager's selected day instead of these fields.
    m.StartTime = Day(kToday, 9, 30);
    m.EndTime = Day(kToday, 10, 0);
    return m;
}

struct Tree : ::testing::Test {
    win32::ManualClock clock{2026, 3, kToday, 9, 0};
    fw::World world;
    fw::MeetingServiceStandIn service{world};
    Parent parent;
    Parent tab;  // the tree's own parent window
    HWND dialog = nullptr;
    CMeetingTreeCtrl tree;
    CMeetingMgr* mgr = CMeetingMgr::GetInstance();
    CKelvoServiceProvider* config = CKelvoServiceProvider::getInstance();

    // The order matters: resources are loaded before the dialog is created from them, and the
    // control must exist before the tree can subclass it. The locale is fixed because texts and
    // their measured widths are compared below.
    void SetUp() override {
        rowstest::Load();
        W32SetUserLocale("en-US");
        QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", &parent,
                                        rowstest::Module(), 20048, nullptr, 0, 0);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(tree.SubclassWindow(QZ::CTklWin::FromHWND(dialog)->GetDlgItem(20081)));
        // Clicks are reported to the window directly above the tree, so the recorder is hooked in
        // there and not on the dialog's handle.
        QZ::CTklWindow(tree.GetTklWin()->GetParent()).SubclassWindow(&tab);
        mgr->SetMeetingService(&service);
        mgr->SetSelectedDay(Day(kToday));
    }
    void TearDown() override {
        // SetUp may have stopped at its first assertion with no dialog made, hence the check. The
        // window goes before the records and the service that its rows look things up in.
        if (IsWindow(dialog)) DestroyWindow(dialog);
        mgr->ClearMeetingList();
        mgr->SetMeetingService(nullptr);
        mgr->ResetSelectedDay();
        config->ResetToDefaults();
        CCalendarIntegrationController::GetInstance()->SetIntegrationType(0);
        // Key states are set globally by the click tests, so both modifiers are released here even
        // if a test ended early with one held.
        win32::SetKeyState(VK_CONTROL, false);
        win32::SetKeyState(VK_SHIFT, false);
    }
    // The record goes into the manager's list before the layout, because a row finds its meeting
    // there: laid out without a record, it ends up with no sub-items. Flags that affect the layout
    // must be set before calling this.
    CMeetingTreeItem* Add(const MeetingInfo& m) {
        mgr->m_MeetingList.insert(m);
        CMeetingTreeItem* row = tree.InsertMeetingItem(&m);
        tree.RelayoutItem(row);
        return row;
    }
    // Ids in the row's own sub-item order, so comparing the result checks the order as well as
    // which items exist.
    static std::vector<int> Ids(const CMeetingTreeItem* row) {
        std::vector<int> ids;
        for (auto* sub : row->GetSubItems()) ids.push_back(sub->GetCtrlID());
        return ids;
    }
    // Returns the first visible view among the four start and join ids, or null. A hidden button
    // counts as no button, which is what the tables mean by 0. Ids outside this list must not be
    // added unless their views are CMeetingActionView, since the cast is unchecked.
    static CMeetingActionView* Button(const CMeetingTreeItem* row) {
        for (int id : {2006, 2007, 2010, 2011})
            if (auto* b = row->GetItemByCtrlID(id); b && b->IsVisible()) return static_cast<CMeetingActionView*>(b);
        return nullptr;
    }
    // The tree repaints as the window manager has it paint (WM_PAINT on the shown window); what it then shows.
    std::vector<win32::DrawRecord> Paint() { return rowstest::Repainted(tree.GetHWND()); }
    // Rows fill their background with gradient calls, so filtering on that kind leaves one record
    // per painted row, in drawing order.
    std::vector<win32::DrawRecord> PaintedGradients() { return rowstest::OfKind(Paint(), win32::DrawRecord::Gradient); }
};

}  // namespace

TEST_F(Tree, AFullRowStacksItsLinesBesideTheLogoAndTheButton) {
    CMeetingTreeItem* row = Add(Meeting(u"a"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_tvItem.GetText(), u"Weekly sync a");
    EXPECT_EQ(row->m_tvItem.GetState(), 1u);
    EXPECT_EQ(Ids(row), (std::vector<int>{2000, 2006, 2001, 2002, 2003, 2004, 2005}));
    // The tree is 300 wide; 30 is the text's left offset and 12 the margin at the right, which
    // leaves 258 for text and button together.
    EXPECT_EQ(row->m_nContentWidth, 300 - 12 - 30);

    auto* logo = row->GetItemByCtrlID(2000);
    EXPECT_EQ(logo->m_pBkPic, QZ::CTklApp::GetPic(20011));
    EXPECT_EQ((std::vector<int>{logo->m_x, logo->m_y, logo->m_cx, logo->m_cy}), (std::vector<int>{10, 10, 12, 12}));

    auto* button = Button(row);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->m_strText, u"Start");
    // With alignment 2 the x value counts from the right edge, so 12 here is the same right margin
    // that was taken off the content width.
    EXPECT_EQ((std::vector<int>{button->m_x, button->m_y, button->m_nHAlign}), (std::vector<int>{12, 8, 2}));
    const int bw = button->m_cx;
    EXPECT_GT(bw, 0);

    auto* subject = row->GetItemByCtrlID(2001);
    auto* time = row->GetItemByCtrlID(2002);
    auto* host = row->GetItemByCtrlID(2003);
    auto* location = row->GetItemByCtrlID(2004);
    auto* detail = row->GetItemByCtrlID(2005);
    EXPECT_EQ(subject->m_strHint, u"Weekly sync a");
    EXPECT_EQ(host->m_strText, MakeHostText(u"lead@example.com"));
    for (auto* line : {subject, time, host, location, detail}) {
        EXPECT_EQ(line->m_x, 30) << line->GetCtrlID();
        EXPECT_EQ(line->m_nHAlign, 1);
        EXPECT_GT(line->m_cy, 0) << line->GetCtrlID();
    }
    EXPECT_EQ(subject->m_y, 6);
    // The gap of 3 follows the subject alone; the lines below it touch one another.
    EXPECT_EQ(time->m_y, subject->m_y + subject->m_cy + 3);
    EXPECT_EQ(host->m_y, time->m_y + time->m_cy);
    EXPECT_EQ(location->m_y, host->m_y + host->m_cy);
    EXPECT_EQ(detail->m_y, location->m_y + location->m_cy);
    // The row's height comes from its last line plus 8 below it, so a line that grows or drops out
    // changes the height.
    EXPECT_EQ(row->m_tvItem.GetHeight(), detail->m_y + detail->m_cy + 8);
    // Host and location take the text column whatever their text measures.
    EXPECT_EQ(host->m_cx, row->m_nContentWidth - 10 - bw);
    EXPECT_EQ(location->m_cx, row->m_nContentWidth - 10 - bw);

    // Long texts stop 10 short of the button.
    MeetingInfo wide = Meeting(u"w");
    // Text far wider than the row, to show that the column limit is applied. The short title above
    // may measure less than the column and would not reach it.
    wide.EventTitle = std::u16string(80, u'T');
    wide.HostEmail = std::u16string(60, u'h') + u"@example.com";
    wide.Location = std::u16string(80, u'L');
    CMeetingTreeItem* longRow = Add(wide);
    // Worked out from this row's own button, since the button's width depends on its text.
    const int column = longRow->m_nContentWidth - 10 - Button(longRow)->m_cx;
    for (int id : {2001, 2003, 2004}) EXPECT_EQ(longRow->GetItemByCtrlID(id)->m_cx, column) << id;
}

TEST_F(Tree, MissingTitleTimesHostAndLocationLeaveTheirGaps) {
    MeetingInfo m = Meeting(u"b");
    m.EventTitle.clear();
    // Clearing the end time alone is enough to drop the time line, although the start time is
    // still set.
    m.EndTime = SYSTEMTIME{};
    m.HostEmail.clear();
    m.Location.clear();
    CMeetingTreeItem* row = Add(m);
    EXPECT_TRUE(row->m_tvItem.GetText().empty());
    // Just the logo, the button and the detail link remain; 2001 to 2004 are not created at all,
    // as opposed to being created empty.
    EXPECT_EQ(Ids(row), (std::vector<int>{2000, 2006, 2005}));
    auto* detail = row->GetItemByCtrlID(2005);
    // A missing title still reserves 19 for its line and the 3 after it, so the detail link starts
    // at 28. Missing time, host and location lines take no height.
    EXPECT_EQ(detail->m_y, 6 + 19 + 3);
    EXPECT_EQ(row->m_tvItem.GetHeight(), 6 + 19 + 3 + detail->m_cy + 8);
}

// Covers which button a row gets. Status 1 means current and shows a button on other days too;
// with status 2 a host gets one today or the day before and an attendee just today. A SIP address
// turns 2006 and 2007 into 2010 and 2011.
TEST_F(Tree, ButtonFollowsRoleStatusDayAndConfiguration) {
    // Rows list the fields up to the last one that matters, and the defaults supply the rest,
    // including "no button". Event type 0 is the offline meeting: without a SIP address its host
    // needs status 1, the service on and the disable flag off.
    struct Case {
        const char* name;
        bool host;
        int eventType;
        int status;
        int day;
        bool sip = false;
        bool disableStartOnline = true;
        bool serviceEnabled = true;
        // Zero stands for no visible button, and the text, kind and picture checks are then
        // skipped.
        int button = 0;
        const char16_t* text = u"";
        int attendees = -1;  // the meeting's attendee count, read with calendar type 2
    } cases[] = {
        {"host current", true, 1, 1, kToday + 3, false, true, true, 2006, u"Start"},
        {"host past", true, 2, 2, kToday - 1, false, true, true, 2006, u"Start"},
        {"host today", true, 3, 2, kToday, false, true, true, 2006, u"Start"},
        {"host later", true, 1, 2, kToday + 1},
        {"attendee current", false, 1, 1, kToday + 1, false, true, true, 2007, u"Join"},
        {"attendee today", false, 1, 2, kToday, false, true, true, 2007, u"Join"},
        {"attendee past", false, 1, 2, kToday - 1},
        {"attendee later", false, 1, 2, kToday + 1},
        {"room host", true, 1, 2, kToday, true, true, true, 2010, u"Start"},
        {"room host past", true, 1, 2, kToday - 1, true, true, true, 2010, u"Start"},
        {"room host later", true, 1, 2, kToday + 1, true},
        {"room host later, current", true, 1, 1, kToday + 1, true, true, true, 2010, u"Start"},
        {"room attendee", false, 1, 1, kToday, true, true, true, 2011, u"Join"},
        {"room attendee today", false, 1, 2, kToday, true, true, true, 2011, u"Join"},
        {"room attendee past", false, 1, 2, kToday - 1, true},
        {"room attendee later", false, 1, 2, kToday + 1, true},
        {"offline host, default", true, 0, 1, kToday},
        {"offline host, allowed", true, 0, 1, kToday, false, false, true, 2006, u"Start online"},
        {"offline host, attendees", true, 0, 1, kToday, false, false, true, 2006, u"Start online", 3},
        {"offline host, no attendees", true, 0, 1, kToday, false, false, true, 0, u"", 0},
        {"offline host, not current", true, 0, 2, kToday, false, false},
        {"offline host, service off", true, 0, 1, kToday, false, false, false},
        {"offline room host", true, 0, 1, kToday, true, true, true, 2010, u"Start"},
        {"offline room host, service off", true, 0, 1, kToday, true, true, false},
        {"offline attendee", false, 0, 1, kToday, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the id "x", so the previous row and its record are both removed first;
        // otherwise one case could be answered with another's meeting.
        tree.ResetContent();
        mgr->ClearMeetingList();
        // Configuration, service answer and selected day are all set before Add, because the
        // button is chosen while the row is laid out.
        config->m_bDisableStartOnlineForOfflineMeeting = c.disableStartOnline;
        world.answers().set("isMeetingServiceEnabled", c.serviceEnabled ? 1 : 0);
        mgr->SetSelectedDay(Day(c.day));
        MeetingInfo m = Meeting(u"x", c.host, c.eventType, c.status);
        m.HasSipUrl = c.sip;
        m.AttendeeNumber = c.attendees;
        // A count of -1 selects type 0, where the other offline cases run. Counts of 0 and 3
        // select type 2, and there 0 takes the button away while 3 keeps it.
        CCalendarIntegrationController::GetInstance()->SetIntegrationType(c.attendees < 0 ? 0 : 2);
        CMeetingTreeItem* row = Add(m);
        CMeetingActionView* button = Button(row);
        if (!c.button) {
            EXPECT_EQ(button, nullptr);
            continue;
        }
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetCtrlID(), c.button);
        EXPECT_EQ(button->m_strText, c.text);
        EXPECT_EQ(button->m_nKind, c.status);
        // The picture follows the status and not the role: status 2 gives 50296 and status 1 gives
        // 50293, for start and join alike.
        EXPECT_EQ(button->m_pLeftPic, QZ::CTklApp::GetPic(c.status == 2 ? 50296 : 50293));
    }
}

// The meetings here have a SIP address, so the two flags decide. Both on gives the room button
// plus the link; the app flag alone gives the plain button, the bridge flag alone the room button,
// and neither of those has a link. The link disappears whenever the button does.
TEST_F(Tree, PersonalRoomLinkFollowsTheMediaFlagsAndSessionType16HasNeither) {
    struct Case {
        const char* name;
        bool host;
        bool joinInMeravo;
        bool joinByBridge;
        bool session16;
        int button;
        int link;
        // These defaults describe a current online meeting today with the service on, so the first
        // five cases differ in role, flags and session type alone.
        int status = 1;
        int day = kToday;
        int eventType = 1;
        bool serviceEnabled = true;
    } cases[] = {
        {"both, host", true, true, true, false, 2010, 2008},
        {"both, attendee", false, true, true, false, 2011, 2009},
        {"app only", true, true, false, false, 2006, 0},
        {"bridge only", false, false, true, false, 2011, 0},
        {"session 16", true, true, true, true, 0, 0},
        {"host, not current, past", true, true, true, false, 2010, 2008, 2, kToday - 1},
        {"host, not current, later", true, true, true, false, 0, 0, 2, kToday + 1},
        {"attendee, not current, today", false, true, true, false, 2011, 2009, 2, kToday},
        {"attendee, not current, past", false, true, true, false, 0, 0, 2, kToday - 1},
        {"attendee, current, later", false, true, true, false, 2011, 2009, 1, kToday + 1},
        {"offline host, current", true, true, true, false, 2010, 2008, 1, kToday, 0},
        {"offline host, service off", true, true, true, false, 0, 0, 1, kToday, 0, false},
        {"offline host, not current", true, true, true, false, 0, 0, 2, kToday, 0},
        {"offline attendee", false, true, true, false, 0, 0, 1, kToday, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree.ResetContent();
        mgr->ClearMeetingList();
        config->m_bJoinInMeravo = c.joinInMeravo;
        config->m_bJoinByBridge = c.joinByBridge;
        world.answers().set("isMeetingServiceEnabled", c.serviceEnabled ? 1 : 0);
        mgr->SetSelectedDay(Day(c.day));
        MeetingInfo m = Meeting(u"r", c.host, c.eventType, c.status);
        m.HasSipUrl = true;
        m.IsSessionType16 = c.session16;
        CMeetingTreeItem* row = Add(m);
        CMeetingActionView* button = Button(row);
        EXPECT_EQ(button ? button->GetCtrlID() : 0, c.button);
        auto* host = row->GetItemByCtrlID(2008);
        auto* attendee = row->GetItemByCtrlID(2009);
        // Reads as the host link if present, else the attendee link, else 0. A row that wrongly
        // had both would show up as 2008 in an attendee case.
        EXPECT_EQ(host ? 2008 : attendee ? 2009 : 0, c.link);
        // The detail link doesn't depend on any of these conditions, so it must be there even when
        // button and link are both gone.
        EXPECT_NE(row->GetItemByCtrlID(2005), nullptr);
        if (auto* link = host ? host : attendee) {
            EXPECT_EQ(link->m_strText, u"Join in Meravo");
            EXPECT_EQ(link->m_nHAlign, 2);
            EXPECT_EQ(link->m_x, 12);
            // The link shares the detail link's line: one is placed from the left and the other
            // from the right, so the link adds no line of its own.
            EXPECT_EQ(link->m_y, row->GetItemByCtrlID(2005)->m_y);
        }
    }
}

// Being in progress changes the check state and disables the button, while the picture is still
// picked by status. Both statuses are run to show that the disabled look doesn't replace that
// choice.
TEST_F(Tree, InProgressMeetingKeepsItsColourInTheDisabledLook) {
    for (int status : {1, 2}) {
        tree.ResetContent();
        mgr->ClearMeetingList();
        MeetingInfo m = Meeting(u"p", true, 1, status);
        m.InProgress = true;
        CMeetingActionView* button = Button(Add(m));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->m_pLeftPic, QZ::CTklApp::GetPic(status == 2 ? 50296 : 50293));
        EXPECT_EQ(button->GetCheck(), 3);
        EXPECT_FALSE(button->m_bEnable);
    }
}

TEST_F(Tree, MarginsScaleWithTheDpi) {
    // 144 is one and a half times the base of 96, so 30 becomes 45, 6 becomes 9 and 12 becomes 18.
    // It is set before the row is added so that the layout measures with it.
    win32::SetWindowDpi(dialog, 144);
    CMeetingTreeItem* row = Add(Meeting(u"d"));
    EXPECT_EQ(row->GetItemByCtrlID(2001)->m_x, 45);
    EXPECT_EQ(row->GetItemByCtrlID(2001)->m_y, 9);
    EXPECT_EQ(Button(row)->m_x, 18);
    EXPECT_EQ(Button(row)->m_y, 12);
    auto* logo = row->GetItemByCtrlID(2000);
    EXPECT_EQ((std::vector<int>{logo->m_x, logo->m_cx}), (std::vector<int>{15, 18}));
}

TEST_F(Tree, RowsFindTheirMeetingsAndForgetThoseThatAreGone) {
    EXPECT_EQ(tree.InsertMeetingItem(nullptr), nullptr);
    Add(Meeting(u"one"));
    CMeetingTreeItem* two = Add(Meeting(u"two"));
    EXPECT_EQ(tree.FindMeetingItem(u"two"), two->m_tvItem);
    // A leading part of an id is not a match; the whole id has to be equal.
    EXPECT_TRUE(tree.FindMeetingItem(u"tw").IsEmpty());
    EXPECT_EQ(tree.GetSelectedMeeting(), nullptr);

    two->m_tvItem.SelectItem();
    ASSERT_NE(tree.GetSelectedMeeting(), nullptr);
    EXPECT_EQ(tree.GetSelectedMeeting()->EventID, u"two");

    // A fresh record with the same id is used for the erase, so removal works by comparing records
    // and not by the address of the stored one.
    MeetingInfo gone = Meeting(u"two");
    mgr->m_MeetingList.erase(gone);
    EXPECT_EQ(tree.GetSelectedMeeting(), nullptr);
    // The row is still in the tree, but a search succeeds only while the manager holds the record.
    // A row can therefore outlive its meeting without handing out stale data.
    EXPECT_TRUE(tree.FindMeetingItem(u"two").IsEmpty());
    tree.RelayoutItem(two);
    EXPECT_TRUE(two->GetSubItems().empty());
    // With no lines left, the height is the top margin of 6 plus the 8 at the bottom, 14 in all.
    EXPECT_EQ(two->m_tvItem.GetHeight(), 6 + 8);
    Paint();  // a row without sub-items draws its background only
}

TEST_F(Tree, RowsDrawTheirStateGradientWithAGapBelow) {
    CMeetingTreeItem* a = Add(Meeting(u"a"));
    CMeetingTreeItem* b = Add(Meeting(u"b"));
    a->m_tvItem.SelectItem();
    // The selected flag and the logo are set by the layout, and the drawing below uses them.
    tree.RelayoutItem(a);
    EXPECT_TRUE(a->m_bSelected);
    EXPECT_EQ(a->GetItemByCtrlID(2000)->m_pBkPic, QZ::CTklApp::GetPic(50387));

    std::vector<win32::DrawRecord> gradients = PaintedGradients();
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_EQ(gradients[0].color, RGB(4, 159, 217));
    // Both ends of the gradient have the same colour, so the fill looks flat although it is drawn
    // as a gradient.
    EXPECT_EQ(gradients[0].color2, RGB(4, 159, 217));
    EXPECT_EQ(gradients[0].flags, static_cast<UINT>(GRADIENT_FILL_RECT_V));
    // The fill stops one pixel above the row's bottom edge, which leaves the gap between rows.
    EXPECT_EQ(gradients[0].rect.bottom, a->m_tvItem.GetItemRect().bottom - 1);
    EXPECT_EQ(gradients[1].color, RGB(255, 255, 255));
    EXPECT_EQ(a->m_rcLastDraw.bottom, gradients[0].rect.bottom);

    // The pointer over the other row draws it hot.
    const RECT rb = b->m_tvItem.GetItemRect();
    // The y value lies 5 inside the second row. The first row stays selected, so the repaint shows
    // one selected and one hot row.
    SendMessageW(tree.GetHWND(), WM_MOUSEMOVE, 0, MAKELPARAM(5, rb.top + 5));
    gradients = PaintedGradients();
    ASSERT_EQ(gradients.size(), 2u);
    EXPECT_EQ(gradients[1].color, RGB(245, 245, 246));
    EXPECT_EQ(gradients[1].color2, RGB(245, 245, 246));
}

TEST_F(Tree, LeftClicksSelectRowsUnlessCtrlOrShiftIsHeld) {
    CMeetingTreeItem* a = Add(Meeting(u"a"));
    CMeetingTreeItem* b = Add(Meeting(u"b"));
    Paint();
    const RECT rb = b->m_tvItem.GetItemRect();

    for (int key : {VK_CONTROL, VK_SHIFT}) {
        win32::SetKeyState(key, true);
        // At x 40 the click lands in the text column, which starts at 30 and is clear of the
        // button at the right. The message is handled before the call returns, so the key can be
        // released straight after.
        SendMessageW(tree.GetHWND(), WM_LBUTTONDOWN, 0, MAKELPARAM(40, rb.top + 5));
        win32::SetKeyState(key, false);
        EXPECT_TRUE(tree.GetSelectedItem().IsEmpty());
        EXPECT_FALSE(tree.m_bUserSelected);
    }

    SendMessageW(tree.GetHWND(), WM_LBUTTONDOWN, 0, MAKELPARAM(40, rb.top + 5));
    EXPECT_EQ(tree.GetSelectedItem(), b->m_tvItem);
    // The flag tells a selection made by a mouse click from one made in code or cleared.
    EXPECT_TRUE(tree.m_bUserSelected);

    EXPECT_EQ(b->GetItemByCtrlID(2000)->m_pBkPic, QZ::CTklApp::GetPic(50387));
    SendMessageW(tree.GetHWND(), WM_LBUTTONDOWN, 0, MAKELPARAM(40, 490));  // below the rows
    EXPECT_TRUE(tree.GetSelectedItem().IsEmpty());
    EXPECT_FALSE(tree.m_bUserSelected);
    // The row that was selected is laid out plain again.
    EXPECT_FALSE(b->m_bSelected);
    EXPECT_EQ(b->GetItemByCtrlID(2000)->m_pBkPic, QZ::CTklApp::GetPic(20011));

    // A click on the button selects the row and reaches the tab as the button's click.
    Paint();
    // The rectangle is taken after a repaint, so it matches where the button was last drawn. The
    // click goes 2 inside its corner.
    const RECT button = a->GetItemByCtrlID(2006)->GetDrawRect();
    SendMessageW(tree.GetHWND(), WM_LBUTTONDOWN, 0, MAKELPARAM(button.left + 2, button.top + 2));
    // Pending messages are run first, so a click notification that was posted has arrived before
    // the list is compared.
    win32::PumpUntilIdle();
    EXPECT_EQ(tree.GetSelectedItem(), a->m_tvItem);
    // Comparing the whole list also proves that one press gives one click.
    EXPECT_EQ(tab.clicks, std::vector<int>{2006});
}

TEST_F(Tree, RightClickSelectsAnotherRowButLeavesTheSelectedOneAlone) {
    CMeetingTreeItem* a = Add(Meeting(u"a"));
    CMeetingTreeItem* b = Add(Meeting(u"b"));
    Paint();
    a->m_tvItem.SelectItem();
    const RECT ra = a->m_tvItem.GetItemRect();
    const RECT rb = b->m_tvItem.GetItemRect();

    // The row was selected by code, so the flag is still false. A right click on it changes
    // neither the selection nor the flag, while one on another row below sets both.
    SendMessageW(tree.GetHWND(), WM_RBUTTONDOWN, 0, MAKELPARAM(40, ra.top + 5));
    EXPECT_EQ(tree.GetSelectedItem(), a->m_tvItem);
    EXPECT_FALSE(tree.m_bUserSelected);

    SendMessageW(tree.GetHWND(), WM_RBUTTONDOWN, 0, MAKELPARAM(40, rb.top + 5));
    EXPECT_EQ(tree.GetSelectedItem(), b->m_tvItem);
    EXPECT_TRUE(tree.m_bUserSelected);

    SendMessageW(tree.GetHWND(), WM_RBUTTONDOWN, 0, MAKELPARAM(40, 490));
    EXPECT_TRUE(tree.GetSelectedItem().IsEmpty());
    EXPECT_FALSE(tree.m_bUserSelected);
}

TEST_F(Tree, EnterAsksForTheSelectedMeetingsDetailsAndIsNeverPassedOn) {
    // The recorder is put on the window first and the tree is then subclassed again, which places
    // the tree ahead of it. In the other order the recorder would see messages before the tree
    // could withhold them.
    Below below;
    QZ::CTklWindow(tree.GetTklWin()).SubclassWindow(&below);
    tree.CTklWindow::SubclassWindow(&tree);
    DetailRequests observer;
    tree.m_pUIObserver = &observer;
    CMeetingTreeItem* a = Add(Meeting(u"a"));

    // Enter with nothing selected asks for nothing, and the final check shows that it is still
    // consumed.
    SendMessageW(tree.GetHWND(), WM_CHAR, 13, 0);
    EXPECT_TRUE(observer.shown.empty());
    a->m_tvItem.SelectItem();
    SendMessageW(tree.GetHWND(), WM_CHAR, 13, 0);
    EXPECT_EQ(observer.shown, std::vector<std::u16string>{u"a"});
    SendMessageW(tree.GetHWND(), WM_CHAR, 'x', 0);
    SendMessageW(tree.GetHWND(), 0x725, 0, 0);
    // Four messages were sent and one came through: the 'x'. Both Enter presses and 0x725 stopped
    // at the tree.
    EXPECT_EQ(below.seen, std::vector<UINT>{WM_CHAR});
}

TEST_F(Tree, MovingTheSelectionLaysBothRowsOutForTheirNewState) {
    CMeetingTreeItem* a = Add(Meeting(u"a"));
    CMeetingTreeItem* b = Add(Meeting(u"b"));
    auto logo = [](CMeetingTreeItem* row) { return row->GetItemByCtrlID(2000)->m_pBkPic; };
    // Home with no selection picks the first row, so keyboard use doesn't need a click beforehand.
    SendMessageW(tree.GetHWND(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(tree.GetSelectedItem(), a->m_tvItem);
    EXPECT_TRUE(a->m_bSelected);
    EXPECT_EQ(logo(a), QZ::CTklApp::GetPic(50387));

    SendMessageW(tree.GetHWND(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(tree.GetSelectedItem(), b->m_tvItem);
    EXPECT_EQ(logo(b), QZ::CTklApp::GetPic(50387));
    // Moving on with Down must also lay out the row that was left; otherwise it would keep the
    // selected logo.
    EXPECT_FALSE(a->m_bSelected);
    EXPECT_EQ(logo(a), QZ::CTklApp::GetPic(20011));
}

TEST_F(Tree, ResizingLaysEveryRowOutForTheNewWidth) {
    CMeetingTreeItem* a = Add(Meeting(u"a"));
    CMeetingTreeItem* b = Add(Meeting(u"b"));
    tree.MoveWindow(0, 0, 200, 500);
    SendMessageW(tree.GetHWND(), WM_SIZE, 0, MAKELPARAM(200, 500));
    for (auto* row : {a, b}) {
        // For a width of 200 the same margins leave 158. Both rows are checked because a resize
        // has to reach them all, not just the selected or visible one.
        EXPECT_EQ(row->m_nContentWidth, 200 - 12 - 30);
        // An upper bound and not an exact width, since a short title may measure less than the
        // column.
        EXPECT_LE(row->GetItemByCtrlID(2001)->m_cx, row->m_nContentWidth - 10 - Button(row)->m_cx);
    }
}
