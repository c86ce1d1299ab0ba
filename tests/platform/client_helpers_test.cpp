// The client libraries' helpers for dialogs and views: localized texts, resource icons, the shortcut listener and
// the month calendar pop-up.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "CalendarMgr.h"
#include "IconsUtils.h"
#include "ShortcutKeysListener.h"
#include "TKLLocalizationHelper.h"
#include "host/Runtime.h"
#include "tkl/TklApp.h"
#include "win32_fixture.h"

namespace {

// The handle is just an integer cast to HMODULE, with no module loaded behind it. It works as a
// key: LoadTexts registers resources under it and the tests ask for texts and icons with the same
// value.
HMODULE TextModule() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e580000)); }

// Registers three resources under TextModule and then has the library read them: the layout by its
// name, the strings by the language alone. The byte arrays are static, so the pointers in the
// entries stay valid after this function returns.
void LoadTexts() {
    static const char layout[] = R"(<?xml version="1.0"?><tklres></tklres>)";
    // In text 702 the two %25 together come out as one percent sign once an argument is put in,
    // while the second %s stays as it stands.
    static const char strings[] = R"(<?xml version="1.0"?>
<strings lang="EN">
  <string id="700" text="Hello %s!"/>
  <string id="702" text="100%25%25 of %s, %s"/>
  <string id="704" text="From the layout strings"/>
</strings>
)";
    // One line per text, with the id and the text parted by a tab. Id 704 is here and in the
    // layout strings with different words, so the result shows which source was used.
    static const char table[] = "701\tJoin %s now\n703\tPlain\n704\tFrom the table\n";
    static const W32EmbeddedResource entries[] = {
        {"TKLXML", "TKLRES.XML", reinterpret_cast<const unsigned char*>(layout), sizeof(layout) - 1},
        {"TKLXML", "TKLRES_EN", reinterpret_cast<const unsigned char*>(strings), sizeof(strings) - 1},
        {"STRINGTABLE", "#1", reinterpret_cast<const unsigned char*>(table), sizeof(table) - 1},
    };
    // The last argument counts the entries above and has to grow with them. Each entry's size is
    // sizeof minus one, which leaves out the literal's closing zero.
    W32RegisterModuleResources(TextModule(), entries, 3);
    QZ::CTklApp::Init(nullptr);
    QZ::CTklApp::LoadXml(TextModule(), u"TKLRES.XML", nullptr, 0, nullptr);
    QZ::CTklApp::LoadXml(TextModule(), nullptr, u"EN", 0, nullptr);
}

}  // namespace

// Each row gives an id, an optional argument and the text expected. The lookup tries the layout
// strings first, then the string table, and gives an empty text when neither has the id.
TEST(LocalizedText, LayoutStringsThenTheStringTableWithTheArgumentPutIn) {
    LoadTexts();
    struct Case {
        UINT id;
        const char16_t* arg;  // null: the form without an argument
        std::u16string expected;
    } cases[] = {
        {700, nullptr, u"Hello %s!"},
        {700, u"Ana", u"Hello Ana!"},
        {701, u"Ana", u"Join Ana now"},               // only in the string table
        {702, u"Ana", u"100% of Ana, %s"},            // one argument fills one place
        {703, u"Ana", u"Plain"},
        {704, nullptr, u"From the layout strings"},   // the layout strings win
        {705, u"Ana", u""},                           // neither has it
        {700, u"%s 50%", u"Hello %s 50%!"},           // the argument is put in as it is
    };
    for (const Case& c : cases) {
        // The argument is put in once and not scanned again: "%s 50%" for id 700 gives "Hello %s
        // 50%!". Without an argument nothing is replaced, so the same id gives "Hello %s!".
        const std::u16string got = c.arg ? TKLLocalizationHelper::GetLocalizedCString(TextModule(), c.id, c.arg)
                                         : TKLLocalizationHelper::GetLocalizedCString(TextModule(), c.id);
        EXPECT_EQ(got, c.expected) << c.id;
    }
}

// The host turns the name MainIcon into a module and an id, and the icon helper is then asked with
// that pair. Size 1 is the big icon and size 0 the small one.
TEST(ResourceIcons, BothSizesOfTheHostsMainIconUnlessASizeFails) {
    host::Runtime runtime;
    HMODULE module = nullptr;
    int id = 0;
    ASSERT_EQ(runtime.GetIconResource(u"MainIcon", &module, &id), S_OK);
    using pluginresources::IconsUtils;
    HICON big = IconsUtils::GetResourceIcon(module, id, 1);
    HICON small = IconsUtils::GetResourceIcon(module, id, 0);
    ASSERT_TRUE(big);
    ASSERT_TRUE(small);
    EXPECT_NE(big, small);
    EXPECT_EQ(IconsUtils::GetResourceIcon(module, id, 1), big);  // the same icon, the same handle
    HMODULE m = nullptr;
    // The size starts at -1, so the 0 expected below can only have been written by Describe.
    int r = 0, size = -1;
    ASSERT_TRUE(IconsUtils::Describe(small, &m, &r, &size));
    EXPECT_EQ(m, module);
    EXPECT_EQ(r, id);
    EXPECT_EQ(size, 0);

    EXPECT_FALSE(IconsUtils::GetResourceIcon(module, id + 1, 1));  // no such resource
    // Only 0 and 1 are sizes; 2 gives no icon even though the module and id are good.
    EXPECT_FALSE(IconsUtils::GetResourceIcon(module, id, 2));
    EXPECT_FALSE(IconsUtils::GetResourceIcon(nullptr, id, 1));
    EXPECT_FALSE(IconsUtils::GetResourceIcon(TextModule(), 1, 1));  // a module without icons

    // The failure is set for one size alone: the small icon is refused while the big one keeps its
    // handle. Once it is switched off, the small icon comes back with the handle it had before.
    // The switch is set through a static call, so it is turned off again here.
    IconsUtils::FailSize(0, true);
    EXPECT_FALSE(IconsUtils::GetResourceIcon(module, id, 0));
    EXPECT_EQ(IconsUtils::GetResourceIcon(module, id, 1), big);
    IconsUtils::FailSize(0, false);
    EXPECT_EQ(IconsUtils::GetResourceIcon(module, id, 0), small);
}

// ---- shortcut keys -------------------------------------------------------------------------------------------

namespace {

// Writes "name id" into a list shared by the handlers of a test, which makes the order of calls
// across handlers visible. The list is held by plain pointer and has to outlive the handler.
struct Handler : pluginutils::IShortcutKeysHandler {
    std::vector<std::string>* calls;
    std::string name;
    bool answer = true;
    // Runs inside the key press, after the call is logged and before the answer is returned. It is
    // empty by default and must be tested first, since calling an empty std::function throws.
    std::function<void()> during;
    Handler(std::vector<std::string>* c, std::string n, bool a = true) : calls(c), name(std::move(n)), answer(a) {}
    bool OnShortcutKeyPressed(HWND, int id) override {
        calls->push_back(name + " " + std::to_string(id));
        if (during) during();
        return answer;
    }
};

class Shortcuts : public w32test::WindowTest {
protected:
    // The listener is one shared object, so a registration can outlast the test that made it. That
    // is why tests take their ids off again.
    pluginutils::ShortcutKeysListener& listener = pluginutils::ShortcutKeysListener::Instance();
    std::vector<std::string> calls;
    // A key press is offered only while the window of the shortcut is visible, so the window is
    // shown before it is handed out.
    HWND Shown() {
        HWND h = Top();
        ShowWindow(h, SW_SHOW);
        return h;
    }
};

}  // namespace

TEST_F(Shortcuts, APressReachesTheShortcutOfThatKeyAndModifiers) {
    HWND tab = Shown();
    auto join = std::make_shared<Handler>(&calls, "join");
    auto meetNow = std::make_shared<Handler>(&calls, "meetnow");
    // The arguments after the window are two flags, the priority, the modifiers, the key and the
    // handler. The modifiers are the accelerator table bits: 9 is FVIRTKEY (1) plus FCONTROL (8),
    // and 0x0D adds FSHIFT (4).
    const int j = listener.RegisterShortcutKey(tab, true, true, 1, 9, 0x4A, join);        // Ctrl+J
    const int w = listener.RegisterShortcutKey(tab, true, true, 1, 0x0D, 0x57, meetNow);  // Ctrl+Shift+W
    // Ids are above zero because zero is the answer to a refused registration.
    ASSERT_GT(j, 0);
    ASSERT_NE(j, w);
    struct Case {
        BYTE modifiers, key;
        bool handled;
        std::vector<std::string> calls;
    } cases[] = {
        {9, 0x4A, true, {"join " + std::to_string(j)}},
        {0x0D, 0x57, true, {"meetnow " + std::to_string(w)}},
        {0x0D, 0x4A, false, {}},  // Shift too: not that shortcut
        {1, 0x4A, false, {}},     // no Ctrl
        {9, 0x57, false, {}},
        {0x19, 0x4A, false, {}},  // Alt too
    };
    // The modifiers have to match exactly. 0x19 is 9 plus FALT (0x10), and with that extra bit the
    // press no longer finds the Ctrl+J shortcut.
    for (const Case& c : cases) {
        calls.clear();
        // The bytes are turned into int for the failure text, because a BYTE would be printed as a
        // character.
        EXPECT_EQ(listener.Press(c.modifiers, c.key), c.handled) << int(c.modifiers) << " " << int(c.key);
        EXPECT_EQ(calls, c.calls) << int(c.modifiers) << " " << int(c.key);
    }
    // GetKeyState is negative while a key is down, so zero or more means that Ctrl is up.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);  // the modifiers are let go after the press

    listener.UnRegisterShortcutKey(j);
    calls.clear();
    EXPECT_FALSE(listener.Press(9, 0x4A));
    EXPECT_TRUE(calls.empty());
    listener.UnRegisterShortcutKey(w);
    listener.UnRegisterShortcutKey(12345);  // unknown: nothing
    EXPECT_EQ(listener.Count(), 0u);
}

// Two conditions for a press to arrive are tried in turn: the handler must still exist, and the
// window must exist and be visible.
TEST_F(Shortcuts, TheHandlerIsHeldWeaklyAndTheWindowMustBeThere) {
    HWND tab = Shown();
    auto handler = std::make_shared<Handler>(&calls, "h");
    const int id = listener.RegisterShortcutKey(tab, true, true, 1, 9, 0x4A, handler);
    std::weak_ptr<Handler> weak = handler;
    // This drops the last strong reference. The weak pointer taken just before expires at once,
    // which it could not do if the listener held a shared pointer.
    handler.reset();
    EXPECT_TRUE(weak.expired());                  // the listener did not keep it alive
    EXPECT_FALSE(listener.Press(9, 0x4A));        // and skips it

    auto again = std::make_shared<Handler>(&calls, "again");
    listener.UnRegisterShortcutKey(id);
    const int next = listener.RegisterShortcutKey(tab, true, true, 1, 9, 0x4A, again);
    // The first id was already taken off by now, so a larger number shows that it was not handed
    // out again.
    EXPECT_GT(next, id);
    ShowWindow(tab, SW_HIDE);
    EXPECT_FALSE(listener.Press(9, 0x4A));        // only while the window is visible
    ShowWindow(tab, SW_SHOW);
    EXPECT_TRUE(listener.Press(9, 0x4A));
    DestroyWindow(tab);
    EXPECT_FALSE(listener.Press(9, 0x4A));        // nor after it went
    // Of the presses sent to this handler only the one between showing and destroying the window
    // arrived, so there is one entry.
    EXPECT_EQ(calls, std::vector<std::string>{"again " + std::to_string(next)});
    // A window that is gone cannot get a shortcut: the registration answers 0 instead of an id.
    EXPECT_EQ(listener.RegisterShortcutKey(tab, true, true, 1, 9, 0x4A, again), 0);
}

// Four shortcuts share one key and are registered in an order unlike their priorities, so the
// order of calls cannot come from the registration. With priorities 3, 2, 1 and 0 the key goes to
// declines, passes and low; low consumes it and below is not asked.
TEST_F(Shortcuts, HigherPrioritiesFirstUntilOneConsumesTheKey) {
    HWND tab = Shown();
    auto low = std::make_shared<Handler>(&calls, "low");
    auto declines = std::make_shared<Handler>(&calls, "declines", false);
    auto keeps = std::make_shared<Handler>(&calls, "passes", true);
    const int a = listener.RegisterShortcutKey(tab, true, true, 1, 9, 0x4A, low);
    const int b = listener.RegisterShortcutKey(tab, true, true, 3, 9, 0x4A, declines);
    // The handler answers true, but the second flag is false, so the key still goes on to the next
    // priority.
    const int c = listener.RegisterShortcutKey(tab, true, false, 2, 9, 0x4A, keeps);  // handles, does not consume
    auto below = std::make_shared<Handler>(&calls, "below");
    const int d = listener.RegisterShortcutKey(tab, true, true, 0, 9, 0x4A, below);   // after one that consumed
    EXPECT_TRUE(listener.Press(9, 0x4A));
    EXPECT_EQ(calls, (std::vector<std::string>{"declines " + std::to_string(b), "passes " + std::to_string(c),
                                               "low " + std::to_string(a)}));

    // A handler taking a later shortcut away while it runs: that one is not offered the key.
    calls.clear();
    // With priority 3 this handler is called first, so c is taken off after the press has begun
    // but before its own turn comes.
    declines->during = [&] { listener.UnRegisterShortcutKey(c); };
    EXPECT_TRUE(listener.Press(9, 0x4A));
    EXPECT_EQ(calls, (std::vector<std::string>{"declines " + std::to_string(b), "low " + std::to_string(a)}));
    // Only a, b and d are left to take off, since c went during the press.
    listener.UnRegisterShortcutKey(a);
    listener.UnRegisterShortcutKey(b);
    listener.UnRegisterShortcutKey(d);
}

// ---- the calendar pop-up -------------------------------------------------------------------------------------

namespace {

// Opens the calendar over an owner window and logs its two callbacks as text in one list, so a
// test can compare both what was called and in which order. The callbacks hold this fixture by
// pointer and may run only while it lives.
class Calendar : public w32test::WindowTest {
protected:
    CCalendarMgr* mgr = CCalendarMgr::GetInstance();
    std::vector<std::string> events;
    HWND owner = nullptr;
    void SetUp() override {
        WindowTest::SetUp();
        owner = Top(100, 100, 300, 200);
        ShowWindow(owner, SW_SHOW);
    }
    // The default day lies at the end of December, so one step forward also changes the year.
    void Show(int dpi = 96, SYSTEMTIME day = Day(2026, 12, 28)) {
        // The anchor is in the owner's client coordinates. With the client area starting at
        // 100,100 on the screen, 150,40 becomes 250,140.
        POINT anchor{150, 40};
        // The second value is the scale in percent: 144 * 100 / 96 is 150. Multiplying first
        // matters with integers, as 144 / 96 alone would already be cut to 1.
        mgr->ShowCalendar(owner, &anchor, &day, QZ::TklDpi{dpi, dpi * 100 / 96},
                          [this](SYSTEMTIME* d) {
                              char text[64];
                              std::snprintf(text, sizeof text, "picked %04d-%02d-%02d %02d:%02d day %d", d->wYear,
                                            d->wMonth, d->wDay, d->wHour, d->wMinute, d->wDayOfWeek);
                              events.push_back(text);
                          },
                          [this] { events.push_back("closed"); });
    }
    // The weekday is left at zero, so the right weekday in a picked date comes from the calendar.
    // The time of 10:30 shows that a pick keeps the time it was opened with.
    static SYSTEMTIME Day(int y, int m, int d) {
        SYSTEMTIME t{};
        t.wYear = static_cast<WORD>(y);
        t.wMonth = static_cast<WORD>(m);
        t.wDay = static_cast<WORD>(d);
        t.wHour = 10;
        t.wMinute = 30;
        return t;
    }
};

}  // namespace

TEST_F(Calendar, OpensUnderTheAnchorSizedForTheDpi) {
    struct Case {
        int dpi;
        // The pop-up is centred on x 250 with its top at 140. At 96 dpi it is 212 by 200 pixels,
        // and at 144 dpi one and a half times that, 318 by 300.
        RECT expected;
    } cases[] = {{96, {250 - 106, 140, 250 + 106, 340}}, {144, {250 - 159, 140, 250 + 159, 440}}};
    for (const Case& c : cases) {
        Show(c.dpi);
        HWND popup = mgr->GetCalendarWindow();
        ASSERT_TRUE(IsWindow(popup));
        EXPECT_TRUE(IsWindowVisible(popup));
        EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
        RECT r{};
        GetWindowRect(popup, &r);
        EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.dpi << ": " << r.left << "," << r.top << "-" << r.right << ","
                                                << r.bottom;
        // The pop-up has to paint before its drawing can be searched for the mark.
        win32::PumpUntilIdle();
        // The initial day is marked.
        bool marked = false;
        for (const win32::DrawRecord& d : win32::ScreenDrawing(popup)) marked |= d.kind == win32::DrawRecord::Fill &&
                                                                                 d.color == RGB(4, 159, 217);
        EXPECT_TRUE(marked) << c.dpi;
    }
    EXPECT_EQ(events, std::vector<std::string>{"closed"});  // the second pop-up closed the first
}

// Each row opens the calendar on 28 December 2026 and leaves it in one way. A pick logs the date
// and then "closed", in that order; the other ways log a single "closed".
TEST_F(Calendar, APickCallsPickedThenClosedAndEveryOtherWayOutOnlyClosed) {
    struct Case {
        const char* name;
        std::function<void(CCalendarMgr*, HWND)> act;
        std::vector<std::string> expected;
    } cases[] = {
        {"a day", [](CCalendarMgr* m, HWND) { m->ClickDay(31); }, {"picked 2026-12-31 10:30 day 4", "closed"}},
        {"next month", [](CCalendarMgr* m, HWND) { m->ClickArrow(true); m->ClickDay(1); },
         {"picked 2027-01-01 10:30 day 5", "closed"}},
        {"month before", [](CCalendarMgr* m, HWND) { m->ClickArrow(false); m->ClickDay(30); },
         {"picked 2026-11-30 10:30 day 1", "closed"}},
        {"Esc", [](CCalendarMgr* m, HWND) { m->PressEscape(); }, {"closed"}},
        {"a click outside", [](CCalendarMgr*, HWND o) { SetActiveWindow(o); }, {"closed"}},
        {"the owner going", [](CCalendarMgr*, HWND o) { DestroyWindow(o); }, {"closed"}},
        {"closed for its owner", [](CCalendarMgr* m, HWND o) { m->CloseCalendar(o); }, {"closed"}},
    };
    for (const Case& c : cases) {
        // The row that destroys the owner leaves none for the next row, so a new one is made.
        if (!IsWindow(owner)) {
            owner = Top(100, 100, 300, 200);
            ShowWindow(owner, SW_SHOW);
        }
        events.clear();
        Show();
        c.act(mgr, owner);
        // The queue is emptied before the check, so a second "closed" still on its way would be
        // caught too.
        win32::PumpUntilIdle();
        EXPECT_EQ(events, c.expected) << c.name;
        EXPECT_FALSE(mgr->GetCalendarWindow()) << c.name;
    }
    EXPECT_FALSE(mgr->ClickDay(1));  // nothing open
}

// A call for another window changes nothing, and a second call for the right owner finds nothing
// open, so "closed" is logged once.
TEST_F(Calendar, CloseCalendarClosesOnlyThePopupOpenedForThatOwner) {
    HWND other = Top(400, 100, 600, 200);
    Show();
    mgr->CloseCalendar(other);
    EXPECT_TRUE(mgr->GetCalendarWindow());
    EXPECT_TRUE(events.empty());
    mgr->CloseCalendar(owner);
    mgr->CloseCalendar(owner);
    EXPECT_FALSE(mgr->GetCalendarWindow());
    EXPECT_EQ(events, std::vector<std::string>{"closed"});
}
