// The Meetings tab's commands as the user reaches them: the host's main menu and contact menus opened by the host's
// menu events, the tab's pop-up menu in its real menu loop, shortcuts through the host's listener, and the attendee
// dialogs with the host's search control.
#pragma once

#include <string>
#include <vector>

#include "../tab/tab_fixture.h"
#include "MenuHost.h"
#include "ShortcutKeysListener.h"
#include "host/SelectionContexts.h"

namespace commandstest {

using tabtest::kDay;
using tabtest::MakeMeeting;
using tabtest::u8;

constexpr LONG kMainMenu = 77;

template <class Base>
class CommandsTestT : public tabtest::TabTestT<Base> {
protected:
    using Parent = tabtest::TabTestT<Base>;
    using Parent::client;
    using Parent::tab;
    using Parent::tree;

    // The tab shows; the host announced its main menu.
    void openWithMenu() {
        this->open();
        // The client's main window shows, and with it the tab.
        ShowWindow(client.hub().window(), SW_SHOW);
        client.pumpUntilIdle();
        ASSERT_EQ(client.shellMenuCreated(kMainMenu, u"MainMenu"), S_OK);
    }

    // The host opens its main menu with the selection its tab names: the plug-in's items in it as "name=enabled",
    // in the order they were added.
    std::vector<std::string> openMainMenu() {
        m_context = std::make_shared<KelvoSelectionContextStruct>();
        EXPECT_EQ(client.selectionContextWanted(m_context), S_OK);
        EXPECT_EQ(client.shellMenuShowing(kMainMenu, u"MainMenu", m_context), S_OK);
        return itemsOf(kMainMenu);
    }
    // The user chooses the plug-in's item in the open main menu.
    void chooseInMainMenu(const std::u16string& name) {
        const LONG id = itemId(kMainMenu, name);
        ASSERT_NE(id, -1) << u8(name);
        ASSERT_EQ(client.shellMenuCommand(id, m_context), S_OK);
        client.pumpUntilIdle();
    }
    KelvoSelectionContextPtr m_context;

    // The tab shows with its first meeting selected; the user chooses "Send reminders..." in the main menu. Answers
    // the reminder dialog (null when none opened).
    HWND openRemind() {
        openWithMenu();
        this->clickRow(0, 2001);
        openMainMenu();
        chooseInMainMenu(u"SendRemindCommand");
        return dialogTitled(u"Send attendee reminders");
    }
    std::vector<std::string> itemsOf(LONG menuId) {
        std::vector<std::string> out;
        for (const host::ShellMenuItem& item : client.shellMenu().items())
            if (item.menuId == menuId)
                out.push_back(u8(item.itemName) + "=" + (item.enabled ? "1" : "0"));
        return out;
    }
    LONG itemId(LONG menuId, const std::u16string& name) {
        for (const host::ShellMenuItem& item : client.shellMenu().items())
            if (item.menuId == menuId && item.itemName == name)
                return item.itemId;
        return -1;
    }

    LONG popupId() { return client.shellMenuEvents().events().at(0).menuId; }

    // The user right-clicks a row of the meeting list (the first unless told) and, while the menu shows, clicks
    // the item of that name ("" closes the menu without a choice). Answers the items as "name=enabled".
    std::vector<std::string> rightClickList(const std::u16string& choose = u"", size_t row = 0) {
        std::vector<std::string> shown;
        const LONG id = popupId();
        W32ScriptModalIdle([&, id] {
            const MenuHost* host = MenuHost::Find(id);
            LONG chosen = 0;
            if (host)
                for (const MenuHost::Item& item : host->Items()) {
                    shown.push_back(u8(item.name) + "=" + (item.enabled ? "1" : "0"));
                    if (item.name == choose)
                        chosen = item.id;
                }
            if (chosen)
                EXPECT_TRUE(win32::ChooseMenuItem(static_cast<UINT>(chosen)));
            else
                EXPECT_TRUE(win32::DismissMenu());
        });
        // On the row, which the right click selects as well.
        const RECT r = this->items().at(row).GetItemRect();
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(tree(), WM_RBUTTONDOWN, MK_RBUTTON, at);
        SendMessageW(tree(), WM_RBUTTONUP, 0, at);
        client.pumpUntilIdle();
        EXPECT_EQ(win32::PendingModalScripts(), 0u);
        return shown;
    }

    // The user presses Ctrl+key (J) or Ctrl+Shift+key (W) through the host's shortcut listener.
    bool pressJ() {
        const bool handled = pluginutils::ShortcutKeysListener::Instance().Press(
            pluginutils::kShortcutVirtKey | pluginutils::kShortcutControl, 'J');
        client.pumpUntilIdle();
        return handled;
    }
    bool pressW() {
        const bool handled = pluginutils::ShortcutKeysListener::Instance().Press(
            pluginutils::kShortcutVirtKey | pluginutils::kShortcutControl | pluginutils::kShortcutShift, 'W');
        client.pumpUntilIdle();
        return handled;
    }

    // Where the screen shows the middle of a window.
    static POINT middleOf(HWND window) {
        RECT r{};
        GetWindowRect(window, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The user clicks at a point of the screen: the left button goes down and up on whichever window is on top
    // there, if any.
    void clickOnScreen(POINT at) {
        HWND hit = WindowFromPoint(at);
        if (!hit)
            return;
        POINT local = at;
        ScreenToClient(hit, &local);
        SendMessageW(hit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.x, local.y));
        SendMessageW(hit, WM_LBUTTONUP, 0, MAKELPARAM(local.x, local.y));
        client.pumpUntilIdle();
    }

    // Top-level windows of the attendee dialog layout now alive, by title.
    HWND dialogTitled(const std::u16string& title) {
        for (HWND w : win32::LiveWindows()) {
            if (GetParent(w) || !IsWindow(w))
                continue;
            WCHAR text[128] = {};
            GetWindowTextW(w, text, 128);
            if (title == text)
                return w;
        }
        return nullptr;
    }
};

using CommandsTest = CommandsTestT<::testing::Test>;
template <class P>
using CommandsCaseTest = CommandsTestT<::testing::TestWithParam<P>>;

}  // namespace commandstest
