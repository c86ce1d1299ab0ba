// The host unloading the plug-in while the tab's pop-up menu runs its menu loop: the loop returns over live objects,
// nothing is chosen, and the module can then be freed.
#include "commands_fixture.h"

namespace {

using commandstest::CommandsTest;
using commandstest::kDay;
using commandstest::MakeMeeting;

TEST_F(CommandsTest, UnloadFromInsideThePopupMenuLoopLeavesNothingRunningOnFreedObjects) {
    world().meetings().add(MakeMeeting("m1", kDay, 9, 30, 30));
    openWithMenu();
    const size_t joins = calls("joinMeeting");
    bool menuWasOpen = false;
    W32ScriptModalIdle([&] {
        menuWasOpen = win32::OpenMenu() != nullptr;
        ASSERT_EQ(client.signOut(), S_OK);
        ASSERT_EQ(client.stop(), S_OK);
        ASSERT_EQ(client.uninitialise(), S_OK);
    });
    const RECT r = items().at(0).GetItemRect();
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    HWND list = tree();
    SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
    if (IsWindow(list))
        SendMessageW(list, WM_RBUTTONUP, 0, at);
    client.pumpUntilIdle();
    win32::ClearModalScripts();
    ASSERT_TRUE(menuWasOpen);
    EXPECT_EQ(win32::OpenMenu(), nullptr);
    EXPECT_EQ(calls("joinMeeting"), joins);
    EXPECT_EQ(client.unload(), S_OK);
    EXPECT_FALSE(client.module().loaded());
}

}  // namespace
