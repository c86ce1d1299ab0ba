// The plug-in's window templates: the life of a registered dialog, closing, DPI changes and views.
#include <gtest/gtest.h>

#include "window_fixture.h"

using wintest::CTestDlg;
using wintest::Log;

namespace {
struct Templates : ::testing::Test {
    void SetUp() override {
        wintest::Load();
        Log() = {};
    }
    CMeetingPluginDialogMgr& Mgr() { return *CMeetingPluginDialogMgr::GetInstance(); }
};
}  // namespace

TEST_F(Templates, ARegisteredDialogLeavesTheManagerAtDestroyAndIsDeletedAfterItsLastMessage) {
    auto* dlg = CTestDlg::Open(0, "warn");
    ASSERT_NE(dlg, nullptr);
    HWND hwnd = dlg->m_hWnd;
    ASSERT_EQ(Mgr().Dialogs().size(), 1u);
    EXPECT_EQ(dlg->m_nRef, 1);

    QZ::CTklWin::FromHWND(hwnd)->GetDlgItem(301)->Click();  // the dialog's own button destroys it

    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(Mgr().Dialogs().empty());
    EXPECT_EQ(Log().alive, 0);
    // WM_DESTROY and WM_NCDESTROY ran on a live object: the click's WM_COMMAND dispatch holds a reference, the
    // window's own one is given back at WM_DESTROY, and the object goes when the WM_COMMAND dispatch ends.
    EXPECT_EQ(Log().events, (std::vector<std::string>{"destroy warn ref 3", "ncdestroy warn ref 2", "deleted warn"}));
}

TEST_F(Templates, WmCloseDestroysAndTheObjectGoesAfterWmNcDestroy) {
    auto* dlg = CTestDlg::Open(2, "error");
    HWND hwnd = dlg->m_hWnd;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    // The default processing of WM_CLOSE destroys the window inside the WM_CLOSE dispatch.
    EXPECT_EQ(Log().events, (std::vector<std::string>{"destroy error ref 3", "ncdestroy error ref 2", "deleted error"}));
    EXPECT_EQ(Log().alive, 0);
}

TEST_F(Templates, ClosedFromOutsideAnyDispatchTheObjectGoesAtTheEndOfWmNcDestroy) {
    auto* dlg = CTestDlg::Open(4, "mgr");
    HWND hwnd = dlg->m_hWnd;
    dlg->Close();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(Mgr().Dialogs().empty());
    EXPECT_EQ(Log().events, (std::vector<std::string>{"destroy mgr ref 2", "ncdestroy mgr ref 1", "deleted mgr"}));
}

TEST_F(Templates, ClosingTwiceOrThroughTheManagerDestroysOnce) {
    auto* first = CTestDlg::Open(4, "bo");
    auto* second = CTestDlg::Open(4, "cy");
    HWND firstHwnd = first->m_hWnd;
    Mgr().RemoveDialog(first);  // unlisted, then closed by the manager
    EXPECT_FALSE(IsWindow(firstHwnd));
    EXPECT_EQ(Mgr().Dialogs().size(), 1u);

    win32::StartMessageLog(second->m_hWnd);
    HWND secondHwnd = second->m_hWnd;
    second->m_bClosed = true;  // a dialog already closing is not destroyed again
    second->Close();
    EXPECT_TRUE(IsWindow(secondHwnd));
    second->m_bClosed = false;
    second->Close();
    EXPECT_FALSE(IsWindow(secondHwnd));
    auto numbers = win32::MessageNumbers(secondHwnd);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), UINT{WM_DESTROY}), 1);
    EXPECT_EQ(Log().alive, 0);
}

TEST_F(Templates, AFailedCreationReleasesTheObject) {
    EXPECT_EQ(CTestDlg::Open(0, "none", false, 9999), nullptr);
    EXPECT_EQ(Log().alive, 0);
    EXPECT_TRUE(Mgr().Dialogs().empty());
}

TEST_F(Templates, DpiChangeCallsOnDpiChangedOnceAfterTheChainOnlyWhenTheValueChanged) {
    auto* dlg = CTestDlg::Open(0, "dpi");
    HWND hwnd = dlg->m_hWnd;
    Log().events.clear();
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(96, 96), 0);
    SendMessageW(hwnd, WM_TKL_DPICHANGED, 96, 0);
    EXPECT_EQ(Log().events, (std::vector<std::string>{"dpi message"}));
    Log().events.clear();

    struct SetDpiInChain : QZ::CMessageChainT<HWND> {
        bool ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
            if (msg == WM_DPICHANGED || msg == WM_TKL_DPICHANGED) {
                Log().events.push_back("chain");
                win32::SetWindowDpi(hwnd, 144, false);  // the DPI changes while the chain processes the message
            }
            return NextProcessWindowMessage(msg, w, l, r, id);
        }
    } link;
    // Put the link below the dialog's own, so that it runs inside the template's step "pass it down the chain".
    QZ::CTklWindow window(QZ::CTklWin::FromHWND(hwnd));
    QZ::CChain* dialogLink = dlg;
    dialogLink->Detach();
    window.SubclassWindow(&link);
    window.SubclassWindow(dialogLink);
    SendMessageW(hwnd, WM_TKL_DPICHANGED, 144, 0);
    EXPECT_EQ(Log().events, (std::vector<std::string>{"chain", "dpi 144 96"}));
    Log().events.clear();
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
    EXPECT_EQ(Log().events, (std::vector<std::string>{"dpi message", "chain"}));
    link.Detach();
    dlg->Close();
}

TEST_F(Templates, MessagesAfterTheWindowAreIgnored) {
    CTestDlg plain(0, "plain", false);
    LRESULT result = 5;
    EXPECT_FALSE(plain.ProcessWindowMessage(nullptr, WM_USER, 0, 0, result, 0));
    EXPECT_EQ(result, 5);
    plain.Close();  // no window: nothing
}

TEST_F(Templates, AViewIgnoresMessagesOnceItsWindowIsGoneAndCanBeCreatedAgain) {
    HWND parent = nullptr;
    struct Owner : QZ::CMessageChainT<HWND> {
        bool ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
            return NextProcessWindowMessage(msg, w, l, r, id);
        }
    } owner;
    ASSERT_NE(QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &parent, u"", &owner,
                                              wintest::Module(), 300, nullptr, 0, 0),
              nullptr);
    QZ::CTklWin* parentWin = QZ::CTklWin::FromHWND(parent);
    wintest::CTestView view;
    // The view template's own answer, under the view's map.
    auto templateHandles = [&view](UINT msg) {
        LRESULT r = 0;
        return view.meeting_plugin::CViewItem<wintest::CTestView>::ProcessWindowMessage(nullptr, msg, 0, 0, r, 0);
    };
    EXPECT_FALSE(view.Create(parentWin, 9999));  // not in the layouts: no window, nothing handled
    EXPECT_FALSE(templateHandles(WM_USER + 8));

    ASSERT_TRUE(view.Create(parentWin, 401));
    HWND first = view.GetHWND();
    EXPECT_EQ(SendMessageW(first, WM_USER + 7, 0, 0), 42);
    EXPECT_NE(view.GetDlgItem(402), nullptr);
    EXPECT_TRUE(templateHandles(WM_USER + 8));  // with a window: down the chain to the library
    DestroyWindow(first);
    EXPECT_FALSE(view.IsValid());
    EXPECT_FALSE(view.IsAttached());
    EXPECT_FALSE(templateHandles(WM_USER + 8));
    EXPECT_EQ(SendMessageW(first, WM_USER + 7, 0, 0), 0);

    ASSERT_TRUE(view.Create(parentWin, 401));
    EXPECT_EQ(SendMessageW(view.GetHWND(), WM_USER + 7, 0, 0), 42);
    EXPECT_EQ(view.seen.size(), 2u);
}

TEST(WindowFunctions, ScaleByDpi) {
    struct Case {
        int points, dpi, pixels;
    } cases[] = {{10, 96, 13}, {10, 120, 17}, {10, 144, 20}, {10, 192, 27},
                 {8, 96, 11},  {8, 120, 13},  {8, 144, 16},  {8, 192, 21}};
    for (const Case& c : cases) EXPECT_EQ(ScaleByDpi(c.points, c.dpi), c.pixels) << c.points << "pt " << c.dpi;
}
