/*
 * Plays one named user command on the Meetings tab: opening the meeting list's context menu,
 * pressing the join key or sending attendee reminders. The reminder step builds on the other
 * helpers: it selects a row, picks the command from the menu, then fills in the dialog that opens
 * and sends it. Windows are driven with messages, and the client is pumped until idle before
 * results are read. Success is judged by comparing the framework's call and message counts with
 * those taken before the action.
 */
#include "CommandSteps.h"

#include <cstdio>

#include "MenuHost.h"
#include "Output.h"
#include "Shots.h"
#include "ShortcutKeysListener.h"
#include "host/MeetingsTab.h"
#include "tkl/TklTree.h"
#include "tkl/TklWindow.h"
#include "win32/testing.h"
#include "win32/utf.h"

namespace demo {

namespace {

constexpr int kTreeId = 20081;
const char* const kBo = "bo.lindqvist@corp.example";
const char* const kDara = "dara.okafor@corp.example";

std::string u8(const std::u16string& s) { return win32::Utf16ToUtf8(s); }

// Null means that the tab is no library window or holds no such control; both callers test for it
// before sending messages.
HWND TreeOf(HWND tab) {
    QZ::CTklWin* panel = QZ::CTklWin::FromHWND(tab);
    QZ::CTklWin* tree = panel ? panel->GetDlgItem(kTreeId) : nullptr;
    return tree ? tree->GetHWND() : nullptr;
}

}  // namespace

// True means only that the step's name was known. A step that goes wrong reports it through check
// or fail and still returns true; an unknown name returns false and does nothing.
bool CommandSteps::run(const std::string& step, HWND tab) {
    if (step == "menu") {
        // The user works in the client's main window, so the tab shows.
        if (!IsWindowVisible(m_client.hub().window())) {
            ShowWindow(m_client.hub().window(), SW_SHOWNA);
            m_client.pumpUntilIdle();
        }
        const host::MeetingsTab shown = host::readMeetingsTab(tab);
        bool selected = false;
        for (const auto& row : shown.rows)
            if (row.selected) {
                std::printf("   the tab selected the next meeting: \"%s\"\n", u8(row.title).c_str());
                selected = true;
            }
        // The first row is selected only if the tab has not selected one itself, so the tab's own
        // choice is kept. An empty list leaves nothing selected, and the menu is still asked for.
        if (!selected && !shown.rows.empty())
            selectRow(tab, shown.rows.front().title);
        showMenu(tab, u"");
    } else if (step == "joinkey") {
        joinKey();
    } else if (step == "remind") {
        remind(tab);
    } else {
        return false;
    }
    return true;
}

// The user right-clicks the middle of the meeting list; the menu's items are printed while it shows.
bool CommandSteps::showMenu(HWND tab, const std::u16string& choose) {
    HWND tree = TreeOf(tab);
    // The test for an empty event list also guards the front() call below.
    if (!tree || m_client.shellMenuEvents().events().empty()) {
        fail("the tab shows no meeting list to open a menu over");
        return false;
    }
    const LONG popupId = m_client.shellMenuEvents().events().front().menuId;
    bool shown = false;
    // The script is queued before WM_CONTEXTMENU is sent, because that call does not return while
    // the menu is open. For the same reason the captured locals are still alive when the script
    // runs.
    W32ScriptModalIdle([&] {
        const MenuHost* host = MenuHost::Find(popupId);
        // Zero stands for no choice, so an item whose id is 0 could not be chosen.
        LONG chosen = 0;
        shown = host && !host->Items().empty();
        std::printf("   the context menu shows:\n");
        if (host)
            for (const MenuHost::Item& item : host->Items()) {
                std::printf("     %-28s %s\n", withoutAccessMarks(u8(item.text)).c_str(),
                            item.enabled ? "enabled" : "disabled");
                // Items are matched by command name, not by the text the user reads, so access
                // marks and wording do not matter.
                if (item.name == choose)
                    chosen = item.id;
            }
        const std::string shot = shots().take(win32::OpenMenuWindow(), choose.empty() ? "meeting-menu" : "menu");
        if (!shot.empty())
            std::printf("   picture of the menu: %s\n", shot.c_str());
        if (chosen) {
            std::printf("   the user chooses %s\n", withoutAccessMarks(u8(host->FindItem(chosen)->text)).c_str());
            win32::ChooseMenuItem(static_cast<UINT>(chosen));
        } else {
            // A name that is not in the menu is reported, and the menu is then dismissed all the
            // same, since an open menu would keep the sender waiting.
            if (!choose.empty())
                fail("the menu has no item " + u8(choose));
            std::printf("   the user closes the menu\n");
            win32::DismissMenu();
        }
    });
    RECT r{};
    GetWindowRect(tree, &r);
    // WM_CONTEXTMENU takes screen coordinates, which is what GetWindowRect gives. A list from x
    // 100 to 500 is clicked at x 300.
    SendMessageW(tab, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree), MAKELPARAM((r.left + r.right) / 2,
                                                                                    (r.top + r.bottom) / 2));
    m_client.pumpUntilIdle();
    // The result says whether a menu with items showed, not whether the wanted item was found.
    return check(shown, "no pop-up menu showed over the meeting list");
}

// The user clicks the subject of the row with that title.
bool CommandSteps::selectRow(HWND tab, const std::u16string& title) {
    HWND tree = TreeOf(tab);
    const host::MeetingsTab shown = host::readMeetingsTab(tab);
    if (!tree)
        return false;
    // The tree is painted once into a memory DC and the picture thrown away. This makes sure the
    // rows have been drawn before GetDrawRect is read for the click position.
    HDC dc = CreateCompatibleDC(nullptr);
    SendMessageW(tree, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
    DeleteDC(dc);
    auto root = reinterpret_cast<HANDLE>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    size_t index = 0;
    // The tree's items and the rows read from the tab are walked in step, so both must be in the
    // same order. Items beyond the last row are skipped, and of two rows with the same title the
    // first is taken.
    for (QZ::CTVItem i = QZ::CTVItem(root).GetFirstChild(); !i.IsEmpty(); i = i.GetNextSibling(), ++index) {
        if (index >= shown.rows.size() || shown.rows[index].title != title)
            continue;
        auto* row = static_cast<QZ::CViewItem*>(i.GetData());
        QZ::CViewSubItem* subject = row ? row->GetItemByCtrlID(2001) : nullptr;
        if (!subject)
            return false;
        const RECT r = subject->GetDrawRect();
        // The click lands two pixels inside the subject's corner: a rectangle starting at 40,60 is
        // clicked at 42,62, in the tree's client coordinates.
        const LPARAM at = MAKELPARAM(r.left + 2, r.top + 2);
        SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(tree, WM_LBUTTONUP, 0, at);
        m_client.pumpUntilIdle();
        std::printf("   the user selects \"%s\"\n", u8(title).c_str());
        return true;
    }
    return false;
}

void CommandSteps::joinKey() {
    // The call log may already hold joins from earlier steps, so the check below looks for a
    // higher count rather than for any join.
    const size_t before = world().calls().count("joinMeeting");
    std::printf("   the user presses Ctrl+J\n");
    const bool handled = pluginutils::ShortcutKeysListener::Instance().Press(
        pluginutils::kShortcutVirtKey | pluginutils::kShortcutControl, 'J');
    m_client.pumpUntilIdle();
    std::printf("   the tab %s the key\n", handled ? "handled" : "left");
    check(handled, "the tab left Ctrl+J");
    check(world().calls().count("joinMeeting") > before, "the framework was asked to join nothing");
}

void CommandSteps::remind(HWND tab) {
    // Bo's client takes meeting commands; Dara is offline.
    world().presence().setCapability(kBo, 26, true);
    if (!selectRow(tab, u"Quarterly planning")) {
        fail("the tab shows no meeting the user hosts");
        return;
    }
    // These three counts are taken before the menu opens. They serve as start indexes later: with
    // 2 messages before and 3 after, only index 2 is printed.
    const size_t sentBefore = world().instantMessages().sent().size();
    const size_t mailsBefore = world().calls().count("sendEmail");
    const size_t boxesBefore = m_client.messageBox().shown().size();
    showMenu(tab, u"SendRemindCommand");
    HWND dialog = nullptr;
    // The dialog is found by its exact title among visible windows without a parent. The search
    // can run here because showMenu has returned with the dialog still open.
    for (HWND w : win32::LiveWindows()) {
        WCHAR text[128] = {};
        if (!GetParent(w) && IsWindowVisible(w) && GetWindowTextW(w, text, 128) &&
            std::u16string(text) == u"Send attendee reminders")
            dialog = w;
    }
    if (!dialog) {
        fail("no reminder dialog opened");
        return;
    }
    WCHAR message[1024] = {};
    GetWindowTextW(GetDlgItem(dialog, 20099), message, 1024);
    std::printf("   dialog \"Send attendee reminders\"; its message:\n");
    const std::string text = u8(message);
    // Splits the message at each CR LF pair: "a\r\nb" prints a, goes on at offset 3, prints b and
    // stops. An empty message still prints one blank line.
    for (size_t at = 0; at != std::string::npos;) {
        const size_t end = text.find("\r\n", at);
        std::printf("     | %s\n", text.substr(at, end == std::string::npos ? end : end - at).c_str());
        at = end == std::string::npos ? end : end + 2;
    }
    if (const host::SearchControlState* search = m_client.searchControl().find(1002)) {
        std::printf("   the search control preselects:");
        if (search->selection)
            for (const KelvoSelectionContextItem* item : search->selection->items)
                std::printf(" %s", item && item->field3 ? u8(item->field3).c_str() : "?");
        std::printf("\n");
    }
    const std::string shot = shots().take(dialog, "remind-dialog");
    if (!shot.empty())
        std::printf("   picture of the dialog: %s\n", shot.c_str());

    std::printf("   the user picks %s and %s in the search control and presses Send\n", kBo, kDara);
    // The picks must reach the search control before Send is pressed, since Send works from the
    // current selection. One is online and one offline, so both delivery routes are used.
    m_client.searchPicked(1002, {{"Bo Lindqvist", kBo, kBo}, {"Dara Okafor", kDara, kDara}});
    SendMessageW(dialog, WM_COMMAND, 20154, 0);
    m_client.pumpUntilIdle();

    const auto sent = world().instantMessages().sent();
    for (size_t i = sentBefore; i < sent.size(); ++i) {
        std::printf("   instant-message command %d to %s\n", sent[i].type, sent[i].address.c_str());
        printBlock("     payload:   ", sent[i].payload);
        printBlock("     HTML body: ", sent[i].htmlBody);
    }
    // The arguments are read by position: address, subject and, at index 3, the meeting key. at()
    // throws if a call recorded fewer.
    const auto mails = world().calls().of("sendEmail");
    for (size_t i = mailsBefore; i < mails.size(); ++i)
        std::printf("   e-mail to %s, subject \"%s\", meeting key %s\n", mails[i].args.at(0).c_str(),
                    mails[i].args.at(1).c_str(), mails[i].args.at(3).c_str());
    const auto& boxes = m_client.messageBox().shown();
    for (size_t i = boxesBefore; i < boxes.size(); ++i) {
        std::printf("   message box \"%s\":\n", u8(boxes[i].heading).c_str());
        printBlock("     ", u8(boxes[i].text));
    }
    std::printf("   the dialog %s\n", IsWindow(dialog) ? "stays open" : "closed");
    // One check for each route and one for the user's notice, so a failure tells which of the
    // three did not happen.
    check(sent.size() > sentBefore, "no instant-message command reached the online attendee");
    check(mails.size() > mailsBefore, "no e-mail reached the offline attendee");
    check(boxes.size() > boxesBefore, "no message box told the user the reminders went");
}

}  // namespace demo
