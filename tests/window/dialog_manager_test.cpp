// The dialog manager's list, its stack on the work area, and the user-interface notification list.
#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

// A dialog face with a rectangle of its own.
struct FakeDialog : IMeetingPluginDialog {
    FakeDialog(int type, std::string name, bool stacked, SIZE size = {300, 100})
        : type(type), name(std::move(name)), stacked(stacked), rect{0, 0, size.cx, size.cy} {}
    int GetType() override { return type; }
    std::string GetName() override { return name; }
    void OnUIUpdate(const std::string& n) override { updates.push_back(n); }
    void Close() override {
        ++closes;
        // As a real dialog's window does: destruction takes it off the list, once.
        if (removesOnClose && !m_bClosed) {
            m_bClosed = true;
            CMeetingPluginDialogMgr::GetInstance()->RemoveDialog(this);
        }
    }
    RECT GetRect() override { return rect; }
    void MoveTo(const RECT& r) override {
        rect = r;
        ++moves;
    }
    SIZE GetSize() override { return SIZE{rect.right - rect.left, rect.bottom - rect.top}; }
    bool IsStacked() override { return stacked; }

    int type;
    std::string name;
    bool stacked;
    RECT rect;
    std::vector<std::string> updates;
    int closes = 0;
    int moves = 0;
    bool removesOnClose = false;
};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

CMeetingPluginDialogMgr& Mgr() { return *CMeetingPluginDialogMgr::GetInstance(); }

}  // namespace

TEST(DialogMgr, OneDialogPerTypeAndName) {
    FakeDialog warning(0, "", false), first(4, "bo", false), second(4, "cy", false);
    Mgr().AddDialog(&warning);
    Mgr().AddDialog(&first);
    Mgr().AddDialog(&first);  // once only
    Mgr().AddDialog(nullptr);
    Mgr().AddDialog(&second);
    EXPECT_EQ(Mgr().Dialogs().size(), 3u);

    EXPECT_TRUE(Mgr().UpdateExistingDialog(0, ""));
    EXPECT_TRUE(Mgr().UpdateExistingDialog(4, "cy"));
    EXPECT_FALSE(Mgr().UpdateExistingDialog(4, "dee"));
    EXPECT_FALSE(Mgr().UpdateExistingDialog(2, ""));
    EXPECT_EQ(warning.updates, std::vector<std::string>{""});
    EXPECT_EQ(second.updates, std::vector<std::string>{"cy"});
    first.m_bClosed = true;  // a closing dialog is replaced, never updated
    EXPECT_FALSE(Mgr().UpdateExistingDialog(4, "bo"));

    // The end of an instant meeting closes the re-invitations and keeps the rest.
    Mgr().CloseReInvitationDialogs();
    EXPECT_EQ(Mgr().Dialogs().size(), 1u);
    EXPECT_EQ(first.closes + second.closes, 2);
    EXPECT_EQ(warning.closes, 0);
    // Unlisted dialogs are only logged when removed again.
    Mgr().RemoveDialog(&first);
    EXPECT_EQ(first.closes, 1);
    Mgr().RemoveDialog(&warning);
    EXPECT_EQ(warning.closes, 1);
    EXPECT_TRUE(Mgr().Dialogs().empty());
    // None of these kinds stacks, so none was ever moved.
    EXPECT_EQ(warning.moves + first.moves + second.moves, 0);
}

TEST(DialogMgr, SignOutClosesEveryDialog) {
    FakeDialog a(0, "", false), b(2, "", false), c(4, "bo", true);
    for (FakeDialog* d : {&a, &b, &c}) Mgr().AddDialog(d);
    Mgr().CloseAllDialogs();
    EXPECT_TRUE(Mgr().Dialogs().empty());
    EXPECT_EQ(a.closes + b.closes + c.closes, 3);
}

TEST(DialogMgr, SignOutLetsEachWindowLeaveTheListItselfAndUnlinksOneThatStays) {
    FakeDialog first(9, "a", true), second(9, "b", true), stays(0, "", false);
    first.removesOnClose = second.removesOnClose = true;
    for (FakeDialog* d : {&first, &second, &stays}) Mgr().AddDialog(d);
    ASSERT_TRUE(Same(second.rect, RECT{1620, 840, 1920, 940}));
    Mgr().CloseAllDialogs();
    EXPECT_TRUE(Mgr().Dialogs().empty());
    // The first one's own removal restacked the second into the corner before the second was closed.
    EXPECT_TRUE(Same(second.rect, RECT{1620, 940, 1920, 1040}));
    EXPECT_EQ(first.closes, 2);  // once by sign-out, once more by the manager's removal (a no-op there)
    EXPECT_EQ(stays.closes, 1);
}

TEST(DialogMgr, StackableDialogsPileUpFromTheBottomRightOfTheWorkArea) {
    // 1920 x 1040 work area (the default screen).
    std::vector<std::unique_ptr<FakeDialog>> dialogs;
    std::vector<RECT> placed;
    for (int i = 0; i < 12; ++i) {
        dialogs.push_back(std::make_unique<FakeDialog>(9, std::to_string(i), true));
        Mgr().AddDialog(dialogs.back().get());
        placed.push_back(dialogs.back()->rect);
    }
    EXPECT_TRUE(Same(placed[0], RECT{1620, 940, 1920, 1040}));
    EXPECT_TRUE(Same(placed[1], RECT{1620, 840, 1920, 940}));
    EXPECT_TRUE(Same(placed[9], RECT{1620, 40, 1920, 140}));
    EXPECT_TRUE(Same(placed[10], RECT{1320, 940, 1620, 1040}));  // top 100 or less: a new column to the left

    // Removing one closes it and moves the rest up into its place.
    Mgr().RemoveDialog(dialogs[0].get());
    EXPECT_EQ(dialogs[0]->closes, 1);
    EXPECT_TRUE(Same(dialogs[1]->rect, RECT{1620, 940, 1920, 1040}));
    Mgr().CloseAllDialogs();
}

TEST(DialogMgr, RoomIsMeasuredFromTheWorkAreasTopAndLeft) {
    // A task bar at the top and one at the left.
    win32::SetVirtualScreen({{{0, 0, 1920, 1080}, {400, 100, 1920, 1080}, 96, true}});
    EXPECT_TRUE(Same(Mgr().GetNextRect(RECT{1620, 300, 1920, 400}, 300, 100), RECT{1620, 200, 1920, 300}));
    // 150 above the previous top, but only 50 below the task bar: a new column.
    EXPECT_TRUE(Same(Mgr().GetNextRect(RECT{1620, 150, 1920, 250}, 300, 100), RECT{1320, 980, 1620, 1080}));
    // No room to the left of 650 either (250 from the work area's left): back to the right edge.
    EXPECT_TRUE(Same(Mgr().GetNextRect(RECT{650, 150, 950, 250}, 300, 100), RECT{1620, 980, 1920, 1080}));
    // A previous rectangle whose right edge is 0 is answered without the room test.
    EXPECT_TRUE(Same(Mgr().GetNextRect(RECT{0, 500, 0, 600}, 300, 100), RECT{-300, 400, 0, 500}));
    EXPECT_TRUE(Same(Mgr().GetLastStackedRect(), RECT{0, 1080, 1920, 0}));
}

TEST(UINoticMgr, AListenerThatRemovesItselfDoesNotStopTheOthers) {
    struct Listener : IMeetingPluginUINotic {
        std::vector<bool> calls;
        bool leave = false;
        void Notify(bool started) override {
            calls.push_back(started);
            if (leave) CMeetingPluginUINoticMgr::GetInstance()->Remove(this);
        }
    } a, b, c;
    b.leave = true;
    auto* mgr = CMeetingPluginUINoticMgr::GetInstance();
    mgr->Add(&a);
    mgr->Add(&b);
    mgr->Add(&b);
    mgr->Add(nullptr);
    mgr->Add(&c);
    mgr->NotifyAll(true);
    mgr->NotifyAll(false);
    EXPECT_EQ(a.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(b.calls, (std::vector<bool>{true}));
    EXPECT_EQ(c.calls, (std::vector<bool>{true, false}));
    mgr->Remove(nullptr);
    mgr->Remove(&b);  // not listed: nothing
}
