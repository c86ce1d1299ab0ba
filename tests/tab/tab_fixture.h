// The Meetings tab as the host shows it: the module loaded into the stand-in host, signed in with the meeting
// feature set ready, the hub's tab window made, and the tab read back as the user sees it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "CalendarMgr.h"
#include "HostTestSupport.h"
#include "MeetingObserver.h"
#include "ScratchFolder.h"
#include "kelvoutils/HideWnd.h"
#include "fw/StandIns.h"
#include "host/Client.h"
#include "host/MeetingsTab.h"
#include "tkl/TklTree.h"
#include "tkl/TklWindow.h"
#include "win32/utf.h"
#include "win32/testing.h"

namespace tabtest {

inline std::string u8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// Monday 2026-12-28, 09:00.
constexpr int kYear = 2026, kMonth = 12, kDay = 28;

inline fw::Meeting MakeMeeting(const std::string& id, int day, int hour, int minute, int minutes, bool host = false,
                               int type = 1) {
    fw::Meeting m;
    m.id = id;
    m.title = u"Meeting " + win32::Utf8ToUtf16(id);
    m.start = fw::localSeconds(kYear, kMonth, day, hour, minute);
    m.end = m.start + minutes * 60;
    m.host = host ? "ana@corp.example" : "bo@corp.example";
    m.isHost = host;
    m.type = type;
    m.meetingKey = "key-" + id;
    m.location = u"Room 4";
    fw::MeetingAttendee attendee;
    attendee.email = host ? "bo@corp.example" : "ana@corp.example";
    m.attendees.push_back(attendee);
    return m;
}

template <class Base>
class TabTestT : public Base {
protected:
    void SetUp() override {
        win32::SetTimeZone("UTC");
        W32SetUserLocale("en-US");
        ASSERT_FALSE(m_root.empty());
        win32::SetShellFolderRoot(m_root.string());
        world().signedInUser("ana@corp.example");
        world().meetingAccountUsable(true);
        // No reminder toasts: the tab's tests move the clock past starts.
        world().config().set(u"DisableAllMeetingReminder", u"TRUE");
        // The feature set reports started once the plug-in is signed in, as the framework's does.
        world().featureSets().outcome(fw::FeatureSetOutcome::Pending);
        ASSERT_PLUGIN_LOADED(client);
    }

    fw::World& world() { return client.framework(); }

    // Signs in and lets the hub make the tab's window, as the client does; the loop runs between the steps.
    void open() {
        ASSERT_NO_FATAL_FAILURE(createTab());
        ASSERT_EQ(client.tabSelected(), S_OK);
        client.pumpUntilIdle();
        ASSERT_TRUE(IsWindow(tab()));
    }

    // The same up to the hub's making the tab's window, which the user has not selected yet.
    void createTab() {
        ASSERT_EQ(client.initialise(), S_OK);
        ASSERT_EQ(client.start(), S_OK);
        ASSERT_EQ(client.hubLoaded(1), S_OK);
        ASSERT_EQ(client.signIn(), S_OK);
        client.pumpUntilIdle();
        world().featureSets().reportStarted();
        client.pumpUntilIdle();
        ASSERT_EQ(client.tabCreated(), 1);
        client.pumpUntilIdle();
    }

    HWND tab() {
        if (client.hub().tabs().empty()) return nullptr;
        return GetWindow(client.hub().tabs().begin()->second.parent, GW_CHILD);
    }
    QZ::CTklWin* control(int id) {
        QZ::CTklWin* panel = QZ::CTklWin::FromHWND(tab());
        return panel ? panel->GetDlgItem(id) : nullptr;
    }
    void click(int id) {
        QZ::CTklWin* c = control(id);
        ASSERT_NE(c, nullptr) << id;
        c->Click();
        client.pumpUntilIdle();
    }
    host::MeetingsTab read() { return host::readMeetingsTab(tab()); }
    std::string describe() {
        std::string out;
        for (const std::string& line : host::describeMeetingsTab(read())) out += line + "\n";
        return out;
    }
    size_t calls(const std::string& name) { return world().calls().count(name); }

    QZ::CTklWin* headerControl(int id) {
        QZ::CTklWin* header = control(20032);
        return header ? header->GetDlgItem(id) : nullptr;
    }
    void pressHeader(int id) {
        QZ::CTklWin* button = headerControl(id);
        ASSERT_NE(button, nullptr) << id;
        button->Click();
        client.pumpUntilIdle();
    }
    // The next-day arrow pressed and the day change handled alone, before the service's answer is delivered.
    void nextDayBeforeTheAnswer() {
        headerControl(20025)->Click();
        MSG msg;
        while (PeekMessageW(&msg, tab(), WM_MEETING_DAY_CHANGED, WM_MEETING_DAY_CHANGED, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    HWND tree() {
        QZ::CTklWin* t = control(20081);
        return t ? t->GetHWND() : nullptr;
    }
    // The rows as the tree holds them, top to bottom.
    std::vector<QZ::CTVItem> items() {
        std::vector<QZ::CTVItem> out;
        auto root = reinterpret_cast<HANDLE>(SendMessageW(tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
        for (QZ::CTVItem i = QZ::CTVItem(root).GetFirstChild(); !i.IsEmpty(); i = i.GetNextSibling()) out.push_back(i);
        return out;
    }
    // The user clicks the sub-item of the row where the tree last drew it.
    void clickRow(size_t row, int subItemId) {
        HDC dc = CreateCompatibleDC(nullptr);
        SendMessageW(tree(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
        DeleteDC(dc);
        const std::vector<QZ::CTVItem> rows = items();
        ASSERT_LT(row, rows.size());
        auto* viewRow = static_cast<QZ::CViewItem*>(rows[row].GetData());
        QZ::CViewSubItem* sub = viewRow ? viewRow->GetItemByCtrlID(subItemId) : nullptr;
        ASSERT_NE(sub, nullptr) << subItemId;
        const RECT r = sub->GetDrawRect();
        const LPARAM at = MAKELPARAM(r.left + 2, r.top + 2);
        SendMessageW(tree(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tree(), WM_LBUTTONUP, 0, at);
        client.pumpUntilIdle();
    }

    win32::ManualClock clock{kYear, kMonth, kDay, 9, 0};
    testsupport::ScratchFolder m_scratch{"kelvo-tab"};
    const std::filesystem::path m_root = m_scratch.path();
    host::Client client;
};

using TabTest = TabTestT<::testing::Test>;
template <class P>
using TabCaseTest = TabTestT<::testing::TestWithParam<P>>;

}  // namespace tabtest
