// The tab's states through the host and the framework: initialisation results, the message it chooses for a day
// without rows, the header's day moves and calendar pop-up, in-progress marks, the next meeting, the tab made
// again, row clicks and the views' layout at two resolutions.
#include "FreedHeapWatch.h"
#include "SecureString.h"
#include "fw/Events.h"
#include "tab_fixture.h"

namespace {

using tabtest::kDay;
using tabtest::MakeMeeting;
using tabtest::TabTest;
using tabtest::u8;

// The painted lines as one text, however the view wrapped it.
std::string Joined(const std::vector<std::u16string>& lines) {
    // Each line loses its trailing spaces and lines are joined with one space, so "The meeting
    // site " and "certificate" give "The meeting site certificate" wherever the view broke the
    // text. No lines at all give an empty string, which is what cases expecting no painted text
    // compare with.
    std::string out;
    for (const std::u16string& l : lines) {
        std::string line = u8(l);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += (out.empty() ? "" : " ") + line;
    }
    return out;
}

// Held as one unbroken string because it is compared with the result of Joined, which undoes the
// view's wrapping.
constexpr const char* kCertificateText =
    "The meeting site certificate is not valid. Contact your system administrator for support.";

// One initialisation result and its effect on a tab that already shows a row: whether a further
// refreshMeetings call is made, and whether the list gives way to the certificate message.
struct InitCase {
    int code;
    bool refreshAsked;
    bool certificate;
};
using InitResult = tabtest::TabCaseTest<InitCase>;

// The result arrives after the tab has listed its meeting, so the case shows what the code changes
// in a filled list and not how the first list is loaded.
TEST_P(InitResult, SetsTheListState) {
    const InitCase c = GetParam();
    {
        world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
        open();
        // Counted after open(), so calls made while signing in and selecting the tab are not taken
        // for an answer to the result code.
        const size_t refreshes = calls("refreshMeetings");
        fw::MeetingEvents(world()).initMeetingResult(c.code);
        client.pumpUntilIdle();
        EXPECT_EQ(calls("refreshMeetings") > refreshes, c.refreshAsked);
        const host::MeetingsTab shown = read();
        if (c.certificate) {
            EXPECT_FALSE(shown.listShown);
            EXPECT_TRUE(shown.rows.empty()) << "the tree is emptied";
            EXPECT_EQ(Joined(shown.paintedText), kCertificateText);
            // Blocked: neither a day move nor a refresh asks the service, and the animation goes.
            const size_t lists = calls("listMeetings");
            pressHeader(20025);
            pressHeader(20027);
            EXPECT_EQ(calls("listMeetings"), lists);
            EXPECT_FALSE(read().refreshAnimationShown);
            EXPECT_EQ(Joined(read().paintedText), kCertificateText);
        } else {
            // Codes without the certificate state leave the row in place, whether they ask for a
            // refresh (0) or not (0x10000 and 5).
            EXPECT_TRUE(shown.listShown) << describe();
            EXPECT_EQ(shown.rows.size(), 1u);
        }
    }
}

// Only 0 leads to a refresh; 30, 32 and 0x1001F block the list. The case names print the code in
// decimal, so 0x1001F runs as Code65567 and 0x10000 as Code65536.
INSTANTIATE_TEST_SUITE_P(Codes, InitResult,
                         ::testing::Values(InitCase{0, true, false}, InitCase{0x10000, false, false},
                                           InitCase{0x1001F, false, true}, InitCase{30, false, true},
                                           InitCase{32, false, true}, InitCase{5, false, false}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.code); });

// The framework's answers before the tab opens and the message area expected from them. A case
// expects either painted text or a notice, the other being empty. A listAnswer of 0 leaves
// listMeetings as the framework answers it.
struct MessageCase {
    const char* name;
    int dayMove;  // -1 a day back, +1 a day on
    bool withMeeting;
    bool accountReady, calendarReady, serviceEnabled;
    long long listAnswer;
    const char* painted;
    const char* notice;
    int picture;
    const char* link;
    int pictureWidth;  // the notice's picture box, beside its link or not
    int bodyLines;     // the notice's text: one line, or two when the view is too narrow for it
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

using MessageArea = tabtest::TabCaseTest<MessageCase>;

// Multiplied by bodyLines to get the notice body's height: two lines make 24 pixels.
constexpr int kNoticeLine = 12;  // a line of the notice text's font

// The answers are set before open(), so the first list is already made under them; the day move
// comes after it, and the message is read for the day finally shown.
TEST_P(MessageArea, SaysWhatTheDayCallsFor) {
    const MessageCase c = GetParam();
    {
        // The meeting goes on the day the header will end on; with dayMove 0 that is the 28th.
        if (c.withMeeting) world().meetings().add(MakeMeeting("m1", kDay + c.dayMove, 9, 30, 30));
        // Only a false flag overrides the framework; a true one keeps its own answer, so the
        // override is never set needlessly.
        if (!c.accountReady) world().answers().set("isMeetingAccountReady", 0);
        if (!c.calendarReady) world().answers().set("isCalendarReady", 0);
        if (!c.serviceEnabled) world().answers().set("isMeetingServiceEnabled", 0);
        if (c.listAnswer) world().answers().set("listMeetings", c.listAnswer);
        open();
        if (c.dayMove) pressHeader(c.dayMove < 0 ? 20024 : 20025);
        const host::MeetingsTab shown = read();
        EXPECT_FALSE(shown.listShown);
        ASSERT_TRUE(shown.messageShown);
        EXPECT_EQ(Joined(shown.paintedText), c.painted);
        EXPECT_EQ(u8(shown.noticeText), c.notice);
        EXPECT_EQ(shown.noticePicture, c.picture);
        EXPECT_EQ(u8(shown.noticeLink), c.link);
        // The sizes are measured only while a notice is shown. The failed list expects painted
        // text instead and leaves both sizes at 0.
        if (shown.noticeShown) {
            RECT picture{}, body{};
            // The picture and the body are children of the notice window 50307, itself a child of
            // the message area, hence the nested lookup. Both rectangles are in screen
            // coordinates, which is enough as only their widths and heights are compared.
            GetWindowRect(GetDlgItem(GetDlgItem(control(20033)->GetHWND(), 50307), 50312), &picture);
            GetWindowRect(GetDlgItem(GetDlgItem(control(20033)->GetHWND(), 50307), 50322), &body);
            EXPECT_EQ(picture.right - picture.left, c.pictureWidth);
            EXPECT_EQ(body.bottom - body.top, c.bodyLines * kNoticeLine);
        }
        EXPECT_FALSE(shown.spinnerShown);
        // Meet now depends on the service being enabled and not on the accounts: it stays with the
        // wrong password and goes only in the calendar case.
        EXPECT_EQ(shown.meetNowShown, c.serviceEnabled);
        if (c.listAnswer) {
            // Refresh asks again; with the service answering, the day shows.
            world().answers().unset("listMeetings");
            // The override is taken away first, so this second request succeeds and the meeting
            // added above replaces the error text.
            pressHeader(20027);
            EXPECT_TRUE(read().listShown) << describe();
        }
    }
}

// The password and calendar cases differ in their answers only by serviceEnabled: with neither
// account ready, an enabled service gives the password notice and a disabled one the calendar
// notice. The three empty days differ only in wording, "had" for a past day and "today" for the
// current one.
const MessageCase kMessageCases[] = {
        {"today", 0, false, true, true, true, 0, "", "You have no meetings scheduled today.", 50463, "", 100, 1},
        {"yesterday", -1, false, true, true, true, 0, "", "You had no meetings scheduled on this day.", 50463, "",
         100, 1},
        {"tomorrow", 1, false, true, true, true, 0, "", "You have no meetings scheduled on this day.", 50463, "", 100,
         1},
        {"wrong password", 0, false, false, false, true, 0, "", "Check your username or password in the Meetings tab in Options",
         50464, "Meetings settings", 140, 2},
        {"no calendar", 0, false, false, false, false, 0, "",
         "To view your meetings in Norrell Kelvo, in the Calendar tab in options, select the calendar that contains "
         "the meetings that you want to import.",
         50463, "Calendar settings", 100, 2},
        {"list failed", 0, true, true, true, true, 5, "The meeting list could not be loaded.", "", 0, "", 0, 0},
};
// GoogleTest accepts only letters, digits and underscores in a parameter name, so "wrong password"
// becomes wrong_password.
INSTANTIATE_TEST_SUITE_P(Cases, MessageArea, ::testing::ValuesIn(kMessageCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name;
});

// The day change is dispatched alone, which leaves the service's answer waiting in the queue; the
// tab is read in that gap and again once the loop has run.
TEST_F(TabTest, UntilTheAnswerComesLoadingStaysWithTheSpinner) {
    world().meetings().add(MakeMeeting("m2", kDay + 1, 10, 0, 30));
    open();
    nextDayBeforeTheAnswer();
    // The arguments are recorded as text, so the request for the 29th is seen to have gone out
    // before the answer is handled.
    EXPECT_EQ(world().calls().last("listMeetings"), "2026, 12, 29");
    host::MeetingsTab shown = read();
    EXPECT_FALSE(shown.listShown);
    EXPECT_EQ(Joined(shown.paintedText), "Loading...") << describe();
    EXPECT_TRUE(shown.spinnerShown);
    EXPECT_TRUE(shown.spinnerPlaying);
    client.pumpUntilIdle();
    shown = read();
    EXPECT_TRUE(shown.listShown);
    EXPECT_FALSE(shown.spinnerShown);
}

// The shown day goes 28, 29, 28, 27 by the arrows, then to the 31st by the pop-up. A list request
// and the header's date are compared so that the two cannot drift apart.
TEST_F(TabTest, HeaderArrowsAndThePopupMoveTheShownDay) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
    world().meetings().add(MakeMeeting("m2", kDay + 1, 10, 0, 30));
    open();
    pressHeader(20025);
    EXPECT_EQ(world().calls().last("listMeetings"), "2026, 12, 29");
    EXPECT_EQ(u8(read().date), "Tuesday, December 29, 2026");
    ASSERT_EQ(read().rows.size(), 1u);
    EXPECT_EQ(u8(read().rows[0].title), "Meeting m2");
    // Two presses from the 29th pass over the 28th and end on the empty 27th.
    pressHeader(20024);
    pressHeader(20024);
    EXPECT_EQ(u8(read().date), "Sunday, December 27, 2026");

    // The calendar button opens the pop-up on the shown day, checked until it goes.
    CCalendarMgr* calendar = CCalendarMgr::GetInstance();
    pressHeader(20028);
    ASSERT_NE(calendar->GetCalendarWindow(), nullptr);
    EXPECT_TRUE(read().calendarChecked);
    // Anchored below the middle of the calendar button.
    RECT popup{}, button{};
    ::GetWindowRect(calendar->GetCalendarWindow(), &popup);
    ::GetWindowRect(headerControl(20028)->GetHWND(), &button);
    // The pop-up's top edge touches the button's bottom edge. The middles may differ by one pixel
    // because both halvings drop a remainder.
    EXPECT_EQ(popup.top, button.bottom);
    EXPECT_NEAR((popup.left + popup.right) / 2, (button.left + button.right) / 2, 1);
    int year = 0, month = 0;
    calendar->GetShownMonth(year, month);
    // Year and month are folded into one number, 2026 * 100 + 12 = 202612, so a single comparison
    // covers both.
    EXPECT_EQ(year * 100 + month, 202612);
    // Picking a day both lists it and closes the pop-up, so the button is unchecked below without
    // a second press.
    ASSERT_TRUE(calendar->ClickDay(31));
    client.pumpUntilIdle();
    EXPECT_EQ(world().calls().last("listMeetings"), "2026, 12, 31");
    EXPECT_EQ(u8(read().date), "Thursday, December 31, 2026");
    EXPECT_FALSE(read().calendarChecked);

    // Esc closes it without a day.
    const size_t lists = calls("listMeetings");
    // The count was taken before the pop-up opens, so neither opening nor escaping may ask for a
    // list.
    pressHeader(20028);
    ASSERT_TRUE(calendar->PressEscape());
    client.pumpUntilIdle();
    EXPECT_FALSE(read().calendarChecked);
    EXPECT_EQ(calls("listMeetings"), lists);
}

TEST_F(TabTest, TheArrowsStopAtTheCalendarsFirstAndLastDay) {
    open();
    CCalendarMgr* calendar = CCalendarMgr::GetInstance();
    // Opens the pop-up, steps the given number of months (negative goes back) and picks the day.
    // It returns nothing because ASSERT_TRUE needs a void function; a failure there leaves only
    // the lambda, and the checks after the call still run.
    const auto pick = [&](int months, int day) {
        pressHeader(20028);
        for (int i = 0; i < std::abs(months); ++i) calendar->ClickArrow(months > 0);
        ASSERT_TRUE(calendar->ClickDay(day));
        client.pumpUntilIdle();
    };
    // From December 2026, 73 years * 12 = 876 steps forward reach December 2099.
    pick((2099 - 2026) * 12, 31);  // 31 December 2099
    EXPECT_EQ(u8(read().date), "Thursday, December 31, 2099");
    EXPECT_FALSE(read().nextEnabled);
    EXPECT_TRUE(read().previousEnabled);
    // One day back leaves the limit, which must enable the next arrow again. The shown month stays
    // December 2099, the starting point the next pick counts from.
    pressHeader(20024);  // 30 December 2099
    EXPECT_TRUE(read().nextEnabled);
    // 199 * 12 = 2388 steps back reach December 1900 and 11 more reach January, 2399 in all.
    pick(-(2099 - 1900) * 12 - 11, 1);  // 1 January 1900
    EXPECT_EQ(u8(read().date), "Monday, January 1, 1900");
    EXPECT_FALSE(read().previousEnabled);
    EXPECT_TRUE(read().nextEnabled);
}

// The pop-up keeps callbacks of the module: it goes with the tab's window, so the hub going after the unload calls
// nothing of the freed module.
TEST_F(TabTest, UnloadWithTheCalendarOpenClosesItWithTheTabsWindow) {
    open();
    CCalendarMgr* calendar = CCalendarMgr::GetInstance();
    pressHeader(20028);
    ASSERT_NE(calendar->GetCalendarWindow(), nullptr);
    // Taken with the pop-up open, so anything the closing, the unload or the hub's end might ask
    // for shows as a higher count.
    const size_t lists = calls("listMeetings");
    ASSERT_EQ(client.signOut(), S_OK);
    ASSERT_EQ(client.stop(), S_OK);
    ASSERT_EQ(client.uninitialise(), S_OK);
    // Checked before unload(): the pop-up must be gone while the module's code is still mapped,
    // not merely afterwards.
    EXPECT_EQ(calendar->GetCalendarWindow(), nullptr);
    ASSERT_EQ(client.unload(), S_OK);
    ASSERT_FALSE(client.module().loaded());
    DestroyWindow(client.hub().window());  // the client closing its hub
    client.pumpUntilIdle();
    EXPECT_EQ(calls("listMeetings"), lists);
}

TEST_F(TabTest, RefreshPlaysTheAnimationOnlyUntilTheTabHasAsked) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
    open();
    EXPECT_FALSE(read().refreshAnimationShown);
    const size_t refreshes = calls("refreshMeetings");
    const size_t lists = calls("listMeetings");
    // The control is fetched before the click, so its state can be looked at directly while the
    // refresh message still waits.
    QZ::CTklWin* animation = headerControl(50342);
    ASSERT_NE(animation, nullptr);
    headerControl(20027)->Click();  // the posted refresh has not run yet
    // The style bit is accepted too, since Windows does not count a window as visible while one of
    // its parents is hidden.
    EXPECT_TRUE(animation->IsWindowVisible() || (GetWindowLongPtrW(animation->GetHWND(), GWL_STYLE) & WS_VISIBLE));
    EXPECT_EQ(animation->GetPlayCount(), 25);
    client.pumpUntilIdle();
    // One click makes exactly one refresh and one list request; the list must not be asked for
    // twice by the refresh and its answer.
    EXPECT_EQ(calls("refreshMeetings"), refreshes + 1);
    EXPECT_EQ(calls("listMeetings"), lists + 1);
    EXPECT_FALSE(read().refreshAnimationShown);
    EXPECT_FALSE(read().refreshAnimating);
    EXPECT_TRUE(read().listShown);
}

// Three rows share the key "room", two of them personal rooms, and a fourth has a key of its own.
// Marks are set and cleared through different rows to show what spreads by key and what stays with
// one meeting.
TEST_F(TabTest, InProgressMarksSpreadOverAPersonalRoomsKeyOnly) {
    fw::Meeting room1 = MakeMeeting("r1", kDay, 10, 0, 30, true);
    room1.personalRoom = true;
    room1.meetingKey = "room";
    fw::Meeting room2 = MakeMeeting("r2", kDay, 11, 0, 30, true);
    room2.personalRoom = true;
    room2.meetingKey = "room";
    fw::Meeting plain = MakeMeeting("p1", kDay, 12, 0, 30, true);
    plain.meetingKey = "room";  // the same key, but no personal room
    fw::Meeting other = MakeMeeting("o1", kDay, 13, 0, 30, true);
    other.personalRoom = true;
    other.meetingKey = "other-room";
    world().meetings().add(room1);
    world().meetings().add(room2);
    world().meetings().add(plain);
    world().meetings().add(other);
    open();
    // One character for each button, top to bottom, x for disabled. The rows start at 10, 11, 12
    // and 13 o'clock, so the four characters stand for r1, r2, p1 and o1; the assertion below
    // confirms that there are four.
    const auto disabled = [&] {
        std::string out;
        for (const host::TabRow& r : read().rows)
            for (const host::TabButton& b : r.buttons) out += b.enabled ? "-" : "x";
        return out;
    };
    ASSERT_EQ(disabled(), "----") << describe();
    // p1 is no personal room, so its mark stays on its own row although r1 and r2 have the same
    // key.
    fw::MeetingEvents(world()).meetingInProgress("p1");
    client.pumpUntilIdle();
    EXPECT_EQ(disabled(), "--x-");
    // p1's own mark is cleared first, so its x in the next result can only come from r2's key.
    fw::MeetingEvents(world()).meetingNotInProgress("p1");
    fw::MeetingEvents(world()).meetingInProgress("r2");
    client.pumpUntilIdle();
    EXPECT_EQ(disabled(), "xxx-") << "every row of the room's key";
    // The mark was set through r2 and is cleared through r1: ending works by the room's key as
    // well, for all three rows.
    fw::MeetingEvents(world()).meetingNotInProgress("r1");
    client.pumpUntilIdle();
    EXPECT_EQ(disabled(), "----");
}

// Both keys are empty and therefore equal. An empty key must not count as a shared room, or
// starting r1 would also disable r2.
TEST_F(TabTest, APersonalRoomWithoutAKeyMarksOnlyItself) {
    for (const char* id : {"r1", "r2"}) {
        // The second character of the id picks the hour, 10 for r1 and 11 for r2, which fixes r1
        // as row 0.
        fw::Meeting room = MakeMeeting(id, kDay, id[1] == '1' ? 10 : 11, 0, 30, true);
        room.personalRoom = true;
        room.meetingKey.clear();
        world().meetings().add(room);
    }
    open();
    fw::MeetingEvents(world()).meetingInProgress("r1");
    client.pumpUntilIdle();
    const host::MeetingsTab shown = read();
    ASSERT_EQ(shown.rows.size(), 2u);
    // Asserted before indexing, as a row without buttons would make the checks below read past the
    // end of the vector.
    ASSERT_FALSE(shown.rows[0].buttons.empty());
    ASSERT_FALSE(shown.rows[1].buttons.empty());
    EXPECT_FALSE(shown.rows[0].buttons[0].enabled);
    EXPECT_TRUE(shown.rows[1].buttons[0].enabled);
}

// Gives the first selected row counted from 0, or -1 when none is selected.
int SelectedRow(const host::MeetingsTab& tab) {
    for (size_t i = 0; i < tab.rows.size(); ++i)
        if (tab.rows[i].selected) return static_cast<int>(i);
    return -1;
}

// The clock starts at 9:00 and the meetings at 9:10, 10:00 and 11:00. Selection by the timer, by
// the user and by a posted call are tried in turn, with a new list between the last two automatic
// ones.
TEST_F(TabTest, TheNextMeetingIsSelectedOnTodayOnlyAndNeverOverTheUsersChoice) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 10, 20));
    world().meetings().add(MakeMeeting("m2", kDay, 10, 0, 30));
    world().meetings().add(MakeMeeting("m3", kDay, 11, 0, 30));
    open();
    EXPECT_EQ(SelectedRow(read()), -1);
    // A minute past the first start, the timer selects the meeting that comes next.
    clock.advance(std::chrono::minutes(11));
    // At 9:11 the first meeting has begun, so the next to start is the 10:00 one in row 1.
    client.pumpUntilIdle();
    EXPECT_EQ(SelectedRow(read()), 1) << describe();

    // The user picks the first one: the next automatic selection leaves it, until the list is updated.
    const auto selectNext = [&] {
        // The call is only posted to the tab, so the loop has to run before the selection can be
        // read.
        CHideWnd::GetInstance()->PostObserverCall([](IMeetingObserver& tab) { tab.OnSelectNextMeeting(); });
        client.pumpUntilIdle();
    };
    clickRow(0, 2001);
    EXPECT_EQ(SelectedRow(read()), 0);
    selectNext();

    EXPECT_EQ(SelectedRow(read()), 0) << describe();
    pressHeader(20027);  // a new list: the rows are made again
    selectNext();
    // The new list drops the user's choice along with the old rows, so the automatic selection
    // works again.
    EXPECT_EQ(SelectedRow(read()), 1) << describe();
}

// The clock goes from 9:00 to 10:10, past both times of day, but the meetings are tomorrow's. A
// selection here would mean that the hour was compared without the date.
TEST_F(TabTest, OnAnotherDayNothingIsSelectedByItself) {
    world().meetings().add(MakeMeeting("m1", kDay + 1, 9, 10, 20));
    world().meetings().add(MakeMeeting("m2", kDay + 1, 10, 0, 30));
    open();
    pressHeader(20025);
    clock.advance(std::chrono::minutes(70));
    client.pumpUntilIdle();
    ASSERT_EQ(read().rows.size(), 2u);
    EXPECT_EQ(SelectedRow(read()), -1);
}

TEST_F(TabTest, TheHostMakesTheTabAgainAndTheRowsComeBack) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
    open();
    // Kept before the window goes, because afterwards tab() finds no child and the parent could
    // not be reached through it.
    const HWND parent = GetParent(tab());
    DestroyWindow(tab());
    client.pumpUntilIdle();
    EXPECT_EQ(tab(), nullptr);
    host::ComPtr<IKelvoHubEvents> events = client.query<IKelvoHubEvents>(IID_IKelvoHubEvents);
    ASSERT_TRUE(events);
    // The new window is requested under the same parent as the old one, so tab() finds it through
    // the hub's existing entry.
    ASSERT_EQ(events->onHubTabCreated(client.runtime().pluginIds().front(), 0, parent), S_OK);
    client.pumpUntilIdle();
    ASSERT_TRUE(IsWindow(tab()));
    ASSERT_EQ(client.tabSelected(), S_OK);
    client.pumpUntilIdle();
    const host::MeetingsTab shown = read();
    ASSERT_EQ(shown.rows.size(), 1u) << describe();
    EXPECT_EQ(u8(shown.rows[0].title), "Meeting m1");
    // The old window is gone from the sink: the next day reaches the new window alone.
    win32::StartMessageLog();
    pressHeader(20025);
    EXPECT_EQ(u8(read().date), "Tuesday, December 29, 2026");
}

// Returns the first meeting_type in the order sent, or an empty string when no record has one; the
// details case expects exactly that.
std::string MeetingType(fw::World& world) {
    for (const fw::SentTelemetryRecord& r : world.telemetry().sent())
        for (const fw::TelemetryField& f : r.fields)
            if (f.key == "meeting_type") return f.value;
    return "";
}

// A click on one sub-item, the framework call that must receive the meeting's id, and the type
// telemetry must then carry; an empty type means that none is sent.
struct ClickCase {
    const char* name;
    bool host;
    int type;
    int subItem;
    const char* call;
    const char* telemetry;
};
using RowClick = tabtest::TabCaseTest<ClickCase>;

TEST_P(RowClick, ReachesTheFrameworkWithTheTelemetryType) {
    const ClickCase c = GetParam();
    {
        world().meetingAccounts({{"https://corp.meravo.example", "ana", "secret"}});
        world().config().set(u"DisableStartOnlineForOfflineMeeting", u"FALSE");
        // Runs from 8:30 for 90 minutes, to 10:00, so the 9:00 clock falls inside it.
        world().meetings().add(MakeMeeting("m1", kDay, 8, 30, 90, c.host, c.type));
        open();
        clickRow(0, c.subItem);
        EXPECT_EQ(world().calls().last(c.call), "m1") << describe();
        EXPECT_EQ(read().rows.size(), 1u);
        EXPECT_EQ(SelectedRow(read()), 0);
        // The same start and end are reported in every case, the details click included. As that
        // one sends no type, the type must come from the click and not from these events.
        fw::MeetingEvents(world()).meetingStarted("key-m1", "m1", c.host);
        fw::MeetingEvents(world()).meetingEnded("key-m1", "m1", false);
        client.pumpUntilIdle();
        EXPECT_EQ(MeetingType(world()), c.telemetry);
    }
}

// start and startOnline click the same sub-item as the host; only the meeting's type, 1 or 0,
// makes the telemetry say scheduled or Start-Online.
INSTANTIATE_TEST_SUITE_P(Kinds, RowClick,
                         ::testing::Values(ClickCase{"join", false, 1, 2007, "joinMeeting", "scheduled"},
                                           ClickCase{"start", true, 1, 2006, "joinMeeting", "scheduled"},
                                           ClickCase{"startOnline", true, 0, 2006, "joinMeeting", "Start-Online"},
                                           ClickCase{"details", false, 1, 2005, "viewMeetingDetail", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Expected sizes in pixels at one resolution. The font values are LOGFONT heights, negative
// because they give the character height without the internal leading.
struct LayoutCase {
    int dpi;
    int header, bar, arrowTop, buttonTop, refreshWidth, refreshRightGap;
    LONG titleFont, hostFont;  // the row's fonts: 10 and 8 points
    LONG titleLeft, hostRight;  // where the row's title starts and its host line ends, in the tree
};
using Layout = tabtest::TabCaseTest<LayoutCase>;

TEST_P(Layout, ViewsFollowTheWindowsResolution) {
    const LayoutCase c = GetParam();
    {
        // Set before open(), so the tab's window is created at this resolution rather than resized
        // to it.
        win32::SetWindowDpi(client.hub().window(), static_cast<UINT>(c.dpi), false);
        world().meetings().add(MakeMeeting("m1", kDay, 10, 0, 30));
        open();
        RECT tabRect{};
        GetClientRect(tab(), &tabRect);
        // The edges are used below as distances inside the parent: the bar's bottom is compared
        // with the tab's client height and the arrow's top with a plain 8. A missing control gives
        // an empty rectangle and fails a comparison instead of crashing.
        const auto rect = [&](QZ::CTklWin* win) {
            RECT r{};
            if (win) win->GetWindowRect(&r);
            return r;
        };
        const RECT header = rect(control(20032));
        const RECT bar = rect(control(20053));
        const RECT list = rect(control(20049));
        EXPECT_EQ(header.bottom - header.top, c.header);
        EXPECT_EQ(header.right - header.left, tabRect.right);
        EXPECT_EQ(bar.bottom - bar.top, c.bar);
        EXPECT_EQ(bar.bottom, tabRect.bottom);
        // The list must fill the space between header and bar exactly, with neither gap nor
        // overlap.
        EXPECT_EQ(list.top, header.bottom);
        EXPECT_EQ(list.bottom, bar.top);
        const RECT prev = rect(headerControl(20024));
        const RECT refresh = rect(headerControl(20027));
        EXPECT_EQ(prev.top, c.arrowTop);
        EXPECT_EQ(refresh.top, c.buttonTop);
        EXPECT_EQ(refresh.right - refresh.left, c.refreshWidth);
        EXPECT_EQ(header.right - header.left - refresh.right, c.refreshRightGap);

        // The row's lines are made for the window's resolution as well.
        ASSERT_EQ(read().rows.size(), 1u);
        // A line that is never painted leaves its zeros here, and no expected value is zero, so
        // missing text fails as well.
        LONG title = 0, host = 0, titleLeft = 0, hostRight = 0;
        HDC dc = CreateCompatibleDC(nullptr);
        // The tree paints into a memory DC, whose recorded text gives the fonts and positions
        // really used. The records are read before the DC is deleted.
        SendMessageW(tree(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
        for (const win32::DrawRecord& r : win32::Drawing(dc)) {
            if (r.kind != win32::DrawRecord::Text) continue;
            if (r.text == u"Meeting m1") {
                title = r.font.lfHeight;
                titleLeft = r.layout.left;
            }
            if (r.text.find(u"(Host)") != std::u16string::npos) {
                host = r.font.lfHeight;
                hostRight = r.layout.right;
            }
        }
        DeleteDC(dc);
        EXPECT_EQ(title, c.titleFont);
        EXPECT_EQ(host, c.hostFont);
        EXPECT_EQ(titleLeft, c.titleLeft);
        EXPECT_EQ(hostRight, c.hostRight);
    }
}

// A font height is points * dpi / 72: 10 points give 13 at 96 dpi and 20 at 144, 8 points give 11
// and 16. The other sizes grow by half, the header from 34 to 51 and the gap of 15 to 22.5,
// rounded to 23.
INSTANTIATE_TEST_SUITE_P(Dpi, Layout,
                         ::testing::Values(LayoutCase{96, 34, 56, 8, 4, 26, 15, -13, -11, 30, 321},
                                           LayoutCase{144, 51, 84, 12, 6, 39, 23, -20, -16, 45, 481}),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

TEST_F(TabTest, AnOutlookFailureIsShownInTheHostsMessageBox) {
    open();
    fw::MeetingEvents(world()).initOutlookFailed();
    client.pumpUntilIdle();
    // Asserted because the first box is indexed next; it also shows that one failure brings up one
    // box only.
    ASSERT_EQ(client.messageBox().shown().size(), 1u);
    const host::ShownMessageBox& box = client.messageBox().shown()[0];
    EXPECT_EQ(u8(box.title), u8(client.runtime().GetProductName()));
    EXPECT_EQ(u8(box.heading), "An unrecoverable error occurred. Contact Norrell Meravo support.");
    EXPECT_EQ(box.kind, 3);
    EXPECT_FALSE(box.hasFourth);
    EXPECT_EQ(box.value3, 1);
    EXPECT_EQ(box.resultIn, 1);
    EXPECT_EQ(box.value4, 1);
}

TEST_F(TabTest, WithoutAHostMessageBoxAnOutlookFailureIsNotShownAndTheTabGoesOn) {
    // The interface is withheld before the tab opens, so the tab has no chance to obtain the box
    // earlier.
    client.runtime().withhold(IID_IKelvoMessageBox);
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
    open();
    // The whole description is compared before and after, so any visible change counts and not
    // only a lost row.
    const std::string before = describe();
    fw::MeetingEvents(world()).initOutlookFailed();
    client.pumpUntilIdle();
    EXPECT_TRUE(client.messageBox().shown().empty());
    EXPECT_EQ(describe(), before);
}

}  // namespace

namespace {

// The number is fetched as plain text into a buffer. A null pointer becomes an empty string, since
// std::string must not be built from null, and the explicit length keeps the copy independent of a
// terminator.
std::string Dialed(const fw::DialedCall& call) {
    rqf::PlainTextBuffer plain;
    call.number->GetPlainText(plain);
    return plain.CStr() ? std::string(plain.CStr(), plain.Length()) : std::string();
}

// A meeting's role, room kind and host key, with the dial string a click on its first button must
// produce.
struct DialCase {
    const char* name;
    bool host;
    bool personalRoom;
    const char* hostKey;
    const char* dialed;  // null: nothing is dialled and the row stays as it was
    bool keyAsIs = false;  // the service sends the key without encoding it
};
using RoomDial = tabtest::TabCaseTest<DialCase>;

// The dial string is the SIP address, five commas, the key for a host, and #. Besides the result,
// the heap is watched during the click for plain copies of that string.
TEST_P(RoomDial, DialsTheRoomWithTheHostsPin) {
    const DialCase c = GetParam();
    // Set before open(), so the row is built with calling available and offers the call button.
    world().telephony().setAvailability(true, true);
    fw::Meeting m = MakeMeeting("t1", kDay, 8, 30, 90, c.host);
    m.personalRoom = c.personalRoom;
    m.sipUrl = "sip:room@corp.example";
    m.hostKey = c.hostKey;
    m.hostKeyAsIs = c.keyAsIs;
    world().meetings().add(m);
    open();
    ASSERT_EQ(read().rows.size(), 1u);
    ASSERT_FALSE(read().rows[0].buttons.empty()) << describe();
    const int id = read().rows[0].buttons[0].id;
    ASSERT_EQ(id, c.host ? 2010 : 2011);
    const host::MeetingsTab before = read();
    freedheap::Watch(c.dialed);
    clickRow(0, id);
    // Watching ends before the dialled calls are read: Dialed makes plain copies of its own, which
    // would otherwise be counted when freed.
    freedheap::Watch(nullptr);
    EXPECT_EQ(freedheap::FreedWithSecret(), 0) << "a plain copy of the dial string was freed unwiped";
    const std::vector<fw::DialedCall> dialed = world().telephony().dialed();
    if (!c.dialed) {
        EXPECT_TRUE(dialed.empty());
        // The click selects the row; all else stays.
        host::MeetingsTab after = read();
        ASSERT_EQ(after.rows.size(), 1u);
        // The old selection is copied over the new one, so the comparison ignores that single
        // expected difference.
        after.rows[0].selected = before.rows[0].selected;
        EXPECT_EQ(host::describeMeetingsTab(after), host::describeMeetingsTab(before));
        return;
    }
    ASSERT_EQ(dialed.size(), 1u);
    EXPECT_EQ(Dialed(dialed[0]), c.dialed);
}

// An attendee's string leaves the key out even though the meeting has one, and a host without a
// key still dials, ending in a bare #. The * in 12*456 is outside the Base64 alphabet, so the
// unencoded key cannot be decoded and no call is made.
INSTANTIATE_TEST_SUITE_P(
    Calls, RoomDial,
    // The service sends a personal room's host key Base64-encoded.
    ::testing::Values(DialCase{"attendee", false, true, "123456", "sip:room@corp.example,,,,,#"},
                      DialCase{"hostRoom", true, true, "123456", "sip:room@corp.example,,,,,123456#"},
                      DialCase{"hostPlain", true, false, "9876", "sip:room@corp.example,,,,,9876#"},
                      DialCase{"hostNoKey", true, true, "", "sip:room@corp.example,,,,,#"},
                      DialCase{"hostKeyNotBase64", true, true, "12*456", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The message area painted once; its text records.
std::vector<win32::DrawRecord> PaintMessage(QZ::CTklWin* view) {
    // The view paints into a memory DC instead of the screen. Records without text are dropped, so
    // the size of the result is the number of visible text lines, and they are copied out before
    // the DC goes.
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(view->GetHWND(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
    std::vector<win32::DrawRecord> out;
    for (const win32::DrawRecord& r : win32::Drawing(dc))
        if (r.kind == win32::DrawRecord::Text && !r.text.empty()) out.push_back(r);
    DeleteDC(dc);
    return out;
}

TEST_F(TabTest, LoadingStandsUnderTheCentredSpinnerAndANarrowViewKeepsItOnOneLine) {
    world().meetings().add(MakeMeeting("m2", kDay + 1, 10, 0, 30));
    open();
    // The height is the header's 34, a message area of 500 and the bar's 56, which gives the 300
    // by 500 view asserted below.
    MoveWindow(tab(), 0, 0, 300, 34 + 500 + 56, TRUE);
    client.pumpUntilIdle();
    // Done after the resizing and its pumping: running the loop later would deliver the answer and
    // take the Loading text away.
    nextDayBeforeTheAnswer();
    QZ::CTklWin* view = control(20033);
    ASSERT_NE(view, nullptr);
    // This rectangle hides the fixture's client for the rest of the body, so the loop cannot be
    // pumped through that name from here on.
    RECT client{};
    view->GetClientRect(&client);
    ASSERT_EQ(client.right, 300);
    ASSERT_EQ(client.bottom, 500);
    std::vector<win32::DrawRecord> texts = PaintMessage(view);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(u8(texts[0].text), "Loading...");
    RECT spinner{};
    view->GetDlgItem(20152)->GetWindowRect(&spinner);
    // A spinner 40 wide in a view of 300 starts at (300 - 40) / 2 = 130. The text begins 8 below
    // it, at 272, with margins of 63 on both sides: 63 and 300 - 63 = 237.
    EXPECT_EQ((std::vector<LONG>{spinner.left, spinner.top, spinner.right, spinner.bottom}),
              (std::vector<LONG>{130, 224, 170, 264}));
    EXPECT_EQ((std::vector<LONG>{texts[0].layout.left, texts[0].layout.top, texts[0].layout.right,
                                 texts[0].layout.bottom}),
              (std::vector<LONG>{63, 272, 237, 288}));

    // 126 wide or less leaves no width between the margins: one line, no division by it.
    MoveWindow(tab(), 0, 0, 126, 34 + 500 + 56, TRUE);
    // The two margins of 63 use up all 126 pixels. Nothing is pumped since the resize, so the view
    // is still waiting and must paint Loading at this width.
    texts = PaintMessage(view);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(u8(texts[0].text), "Loading...");
    EXPECT_EQ(texts[0].flags & DT_WORDBREAK, 0u);
}

}  // namespace

namespace {

// The tab acts on what it is told: a change in the framework alone leaves the button as it was,
// and the account event is what switches it, in both directions.
TEST_F(TabTest, MeetNowFollowsTheAccountAsTheTabHearsOfIt) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
    open();
    EXPECT_TRUE(read().meetNowEnabled);
    world().meetingAccountUsable(false);
    EXPECT_TRUE(read().meetNowEnabled) << "nobody told the tab yet";
    fw::MeetingEvents(world()).setMeetingAccount(false, "corp.meravo.example");
    client.pumpUntilIdle();
    EXPECT_FALSE(read().meetNowEnabled);
    world().meetingAccountUsable(true);
    fw::MeetingEvents(world()).setMeetingAccount(true, "corp.meravo.example");
    client.pumpUntilIdle();
    EXPECT_TRUE(read().meetNowEnabled);
}

}  // namespace

namespace {

// The message area from the tab's creation: "Loading..." under the spinner, kept while the account cannot list and
// nothing has answered the tab yet, even when the framework hands over a list meanwhile.
TEST_F(TabTest, LoadingShowsFromTheTabsCreationUntilAnAnswerComes) {
    world().meetingAccountUsable(false);
    world().answers().set("isMeetingAccountReady", 0);
    world().answers().set("isCalendarReady", 0);
    // The tab is made but not selected, so it has not yet asked for its day. The macro is needed
    // because an ASSERT failing inside createTab leaves only that function.
    ASSERT_NO_FATAL_FAILURE(createTab());
    host::MeetingsTab shown = read();
    EXPECT_EQ(Joined(shown.paintedText), "Loading...") << describe();
    EXPECT_TRUE(shown.spinnerShown);

    // A list for the shown day arrives without having been asked for; it must not count as the
    // answer and end the loading state.
    fw::MeetingEvents(world()).meetingList({world().meetings().listDocument(2026, 12, 28, true)}, 2026, 12, 28);
    client.pumpUntilIdle();
    shown = read();
    EXPECT_EQ(Joined(shown.paintedText), "Loading...") << describe();
    EXPECT_TRUE(shown.spinnerShown);
    EXPECT_FALSE(shown.noticeShown);

    // Selecting the tab asks for its day; the answer brings the account's notice.
    ASSERT_EQ(client.tabSelected(), S_OK);
    client.pumpUntilIdle();
    shown = read();
    EXPECT_FALSE(shown.spinnerShown);
    // The same notice as in the wrong password case, as neither account is ready and the service
    // is enabled.
    EXPECT_EQ(u8(shown.noticeText), "Check your username or password in the Meetings tab in Options") << describe();
}

// A list answer other than a final one, while the account cannot list and nobody has said whether the online
// account is ready: Loading stays; hearing that the account is not ready brings the day's message.
TEST_F(TabTest, AnUnusableAccountOfUnknownStateKeepsLoadingUntilItIsReportedNotReady) {
    world().meetingAccountUsable(false);
    // Set before open(), so the very first list request gets this answer and no successful list
    // comes before it.
    world().answers().set("listMeetings", 30);
    open();
    host::MeetingsTab shown = read();
    EXPECT_EQ(Joined(shown.paintedText), "Loading...") << describe();
    EXPECT_TRUE(shown.spinnerShown);

    // Only this event settles the account's state. The readiness answers were not overridden, so
    // the message is the one for an empty day and not the password notice.
    fw::MeetingEvents(world()).setMeetingAccount(false, "corp.meravo.example");
    client.pumpUntilIdle();
    shown = read();
    EXPECT_FALSE(shown.spinnerShown);
    EXPECT_EQ(u8(shown.noticeText), "You have no meetings scheduled today.") << describe();
}

// A refresh the service refuses says so at once; the list asked for with it follows.
TEST_F(TabTest, ARefusedRefreshSaysTheListCouldNotBeLoaded) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
    open();
    // Set after open(), so the tab starts with its list shown. Only the refresh is refused;
    // listMeetings keeps answering.
    world().answers().set("refreshMeetings", 5);
    headerControl(20027)->Click();
    MSG msg;
    // The filter takes only the tab's refresh message, so the error can be read before the list
    // requested along with it is delivered.
    while (PeekMessageW(&msg, tab(), WM_MEETING_REFRESH, WM_MEETING_REFRESH, PM_REMOVE))
        DispatchMessageW(&msg);
    host::MeetingsTab shown = read();
    EXPECT_FALSE(shown.listShown);
    EXPECT_EQ(Joined(shown.paintedText), "The meeting list could not be loaded.") << describe();
    client.pumpUntilIdle();
    // The later list replaces the error text, so a refused refresh does not leave the tab blocked.
    EXPECT_TRUE(read().listShown) << describe();
}

}  // namespace
