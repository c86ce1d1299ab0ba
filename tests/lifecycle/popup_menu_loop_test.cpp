// The plug-in's pop-up menu shown over the tab's window runs a real menu loop: the user's choice, made while the
// loop is idle, is what the menu answers, and the host's shell-menu events hear the showing and the closing.
#include "MenuHost.h"
#include "lifecycle_fixture.h"

namespace lifecycle_test {
namespace {

// ShowPopupMenu blocks until its menu closes, so the user's part is queued beforehand as an idle
// script. The script chooses 901, the id given to the added item, and that id comes back as the
// return value.
TEST_F(LifecycleTest, ThePopupMenuOverTheTabWindowAnswersTheItemTheUserChoosesInItsLoop) {
    signedIn(5);
    ASSERT_EQ(client.tabCreated(), 1);
    // Kept as a reference so that the later size check sees the two events added while the menu
    // ran: one before it, three after.
    const auto& events = client.shellMenuEvents().events();
    ASSERT_EQ(events.size(), 1u);
    const LONG popupId = events[0].menuId;
    // The static_cast is not checked at run time. The null test below catches an unknown id, but
    // not an id that belongs to another kind of menu host.
    auto* popup = static_cast<PopupMenuHost*>(const_cast<MenuHost*>(MenuHost::Find(popupId)));
    ASSERT_NE(popup, nullptr);
    ASSERT_FALSE(client.hub().tabs().empty());
    HWND owner = client.hub().tabs().begin()->second.parent;
    ASSERT_TRUE(IsWindow(owner));

    auto menu = client.query<IKelvoShellMenu>(IID_IKelvoShellMenu);
    ASSERT_TRUE(menu);
    BSTR parent = SysAllocString(u"MeetingContextMenu");
    BSTR name = SysAllocString(u"Extra");
    BSTR text = SysAllocString(u"Extra item");
    EXPECT_EQ(menu->addUpdateMenuItem(popupId, nullptr, 901, name, text, 0, TRUE, parent, nullptr, 3), S_OK);
    for (BSTR b : {parent, name, text})
        SysFreeString(b);

    std::vector<UINT> shown;
    // The ids are copied out while the menu is open, because once it has closed OpenMenu answers
    // null and there is nothing left to count.
    W32ScriptModalIdle([&] {
        HMENU open = win32::OpenMenu();
        for (int i = 0; i < GetMenuItemCount(open); ++i)
            shown.push_back(GetMenuItemID(open, i));
        EXPECT_TRUE(win32::ChooseMenuItem(901));
    });
    EXPECT_EQ(popup->ShowPopupMenu(owner, 0, 10, 10, std::make_shared<KelvoSelectionContextStruct>()), 901);
    EXPECT_EQ(shown, (std::vector<UINT>{901}));
    // With no script left pending, the checks inside the lambda must have run; a script that never
    // ran would otherwise skip them silently.
    EXPECT_EQ(win32::PendingModalScripts(), 0u);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].operation, "onMenuShowing");
    EXPECT_EQ(events[2].operation, "onMenuClosed");

    // A dismissed menu answers 0, which keeps it apart from a chosen item such as 901. This call
    // also passes a null selection context.
    W32ScriptModalIdle([] { EXPECT_TRUE(win32::DismissMenu()); });
    EXPECT_EQ(popup->ShowPopupMenu(owner, 0, 10, 10, nullptr), 0);
    EXPECT_EQ(win32::OpenMenu(), nullptr);
}

TEST_F(LifecycleTest, APopupMenuItemShowsItsTextWithoutTheAccessKeyMark) {
    signedIn(5);
    ASSERT_EQ(client.tabCreated(), 1);
    const auto& events = client.shellMenuEvents().events();
    ASSERT_EQ(events.size(), 1u);
    const LONG popupId = events[0].menuId;
    auto* popup = static_cast<PopupMenuHost*>(const_cast<MenuHost*>(MenuHost::Find(popupId)));
    ASSERT_NE(popup, nullptr);
    HWND owner = client.hub().tabs().begin()->second.parent;
    auto menu = client.query<IKelvoShellMenu>(IID_IKelvoShellMenu);
    ASSERT_TRUE(menu);
    BSTR parent = SysAllocString(u"MeetingContextMenu");
    BSTR name = SysAllocString(u"Extra");
    // A single & marks the access key and is dropped, while && stands for one visible &, so
    // "&Extra && more" is drawn as "Extra & more".
    BSTR text = SysAllocString(u"&Extra && more");
    EXPECT_EQ(menu->addUpdateMenuItem(popupId, nullptr, 901, name, text, 0, TRUE, parent, nullptr, 3), S_OK);
    for (BSTR b : {parent, name, text})
        SysFreeString(b);

    std::vector<std::u16string> texts;
    // Drawing is read while the menu window still exists, then the menu is dismissed so that
    // ShowPopupMenu can return. Just the text records are kept, as other kinds may be drawn too.
    W32ScriptModalIdle([&] {
        for (const win32::DrawRecord& d : win32::ScreenDrawing(win32::OpenMenuWindow()))
            if (d.kind == win32::DrawRecord::Text)
                texts.push_back(d.text);
        EXPECT_TRUE(win32::DismissMenu());
    });
    // The tab's panel hands the owner-drawn items' messages to the menu host.
    HWND panel = GetWindow(owner, GW_CHILD);
    ASSERT_TRUE(IsWindow(panel));
    popup->ShowPopupMenu(panel, 0, 10, 10, nullptr);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Extra & more"}));
}

}  // namespace
}  // namespace lifecycle_test
