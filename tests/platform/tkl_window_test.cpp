// Window library windows: creation from layouts, chains, destruction order, controls, DPI and modal dialogs.
#include <gtest/gtest.h>

#include <windows.h>

#include "SecureString.h"
#include "tkl/TklWindow.h"
#include "tkl_fixture.h"
#include "win32/testing.h"

using QZ::CChain;
using QZ::CTklWin;
using QZ::CTklWindowHelper;

namespace {

// A chain link that records what reaches it and lets a test answer messages.
template <class T>
struct Recorder : QZ::CMessageChainT<T> {
    std::vector<UINT> seen;
    std::vector<std::pair<WORD, WORD>> commands;  // (id, code)
    // Points at the variable CreateDlg is to fill. It is read while WM_INITDIALOG is being
    // handled, which shows whether the handle was stored by then.
    HWND* hwndDuringInit = nullptr;
    HWND hwndAtInit = nullptr;
    // Returning true ends the message at this link, and the links below do not get it.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> answer;
    std::vector<std::pair<const void*, UINT>>* journal = nullptr;  // shared by links to see their order
    bool ProcessWindowMessage(T, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD mapId) override {
        // Recording comes before the answer, so messages that the test answers itself are counted
        // too.
        seen.push_back(msg);
        if (journal) journal->emplace_back(this, msg);
        if (msg == WM_INITDIALOG && hwndDuringInit) hwndAtInit = *hwndDuringInit;
        if (msg == WM_COMMAND) commands.emplace_back(LOWORD(w), HIWORD(w));
        if (answer && answer(msg, w, l, result)) return true;
        // The base class depends on T, so its method is found only through this.
        return this->NextProcessWindowMessage(msg, w, l, result, mapId);
    }
    int Count(UINT msg) const { return static_cast<int>(std::count(seen.begin(), seen.end(), msg)); }
};

struct TklWindows : ::testing::Test {
    void SetUp() override { tkltest::Load(); }
    // Layout 100 with 77 as the creation parameter, which arrives as the LPARAM of WM_INITDIALOG.
    HWND Create(CChain* chain, HWND* out, HWND owner = nullptr) {
        return CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), out, u"", chain, tkltest::Module(),
                                           100, owner, 77, 0);
    }
};

}  // namespace

TEST_F(TklWindows, CreateDlgDeliversInitDialogBeforeItReturnsAndBuildsTheControls) {
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    dlg.hwndDuringInit = &hwnd;
    dlg.answer = [](UINT msg, WPARAM, LPARAM l, LRESULT&) { return msg == WM_INITDIALOG && l == 77; };
    ASSERT_NE(Create(&dlg, &hwnd), nullptr);
    EXPECT_EQ(dlg.Count(WM_INITDIALOG), 1);
    EXPECT_EQ(dlg.hwndAtInit, hwnd);  // the caller's handle is set when its handler runs
    EXPECT_FALSE(IsWindowVisible(hwnd));

    CTklWin* win = CTklWin::FromHWND(hwnd);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->GetText(), u"Test dialog");
    CTklWin* text = win->GetDlgItem(101);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), u"Hello & goodbye");  // localized by element id
    EXPECT_EQ(text->GetTooltip(), u"A greeting");
    EXPECT_NE(win->GetDlgItem(108), nullptr);         // nested
    // The system's lookup and the library's have to lead to the same window.
    EXPECT_EQ(GetDlgItem(hwnd, 102), win->GetDlgItem(102)->GetHWND());
    EXPECT_FALSE(win->GetDlgItem(106)->IsWindowVisible());
    RECT r{};
    text->GetWindowRect(&r);
    // At 96 dpi nothing is scaled, so these are the layout's own numbers.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 110);
}

TEST_F(TklWindows, UnknownLayoutIdsFailCreation) {
    Recorder<HWND> dlg;
    // Starts as a non-null value so that the test can tell a handle cleared on failure from one
    // left untouched.
    HWND hwnd = reinterpret_cast<HWND>(1);
    EXPECT_EQ(CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &hwnd, u"", &dlg,
                                          tkltest::Module(), 4242, nullptr, 0, 0),
              nullptr);
    EXPECT_EQ(hwnd, nullptr);
    EXPECT_TRUE(dlg.seen.empty());
    Recorder<HWND> other;
    HWND parent = nullptr;
    Create(&other, &parent);
    EXPECT_EQ(QZ::CTklWindow::CreateDlgItem(parent, 4242), nullptr);
    EXPECT_NE(QZ::CTklWindow::CreateDlgItem(parent, 201), nullptr);  // an element of another layout
}

TEST_F(TklWindows, DestructionReachesEveryLinkAndThenTheHandleIsDead) {
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    Create(&dlg, &hwnd);
    Recorder<CTklWin*> first;
    Recorder<CTklWin*> second;
    // A second wrapper for a control the dialog already built. Both recorders are added through
    // it, the later one on top.
    QZ::CTklWindow control(CTklWin::FromHWND(hwnd)->GetDlgItem(101));
    ASSERT_TRUE(control.SubclassWindow(&first));
    ASSERT_TRUE(control.SubclassWindow(&second));
    // A copy taken while the control lives, to be asked after the destruction whether it is still
    // valid.
    QZ::TklWinHandle handle = control.m_hWin;
    std::vector<std::pair<const void*, UINT>> journal;
    // Set only now, so the journal leaves out the messages of creation. All three links write to
    // the same list, which gives one order across both windows.
    dlg.journal = first.journal = second.journal = &journal;

    SendMessageW(control.GetHWND(), WM_USER + 5, 0, 0);
    ASSERT_EQ(second.Count(WM_USER + 5), 1);  // newest link first, then down the chain
    ASSERT_EQ(first.Count(WM_USER + 5), 1);

    DestroyWindow(hwnd);
    EXPECT_EQ(dlg.Count(WM_DESTROY), 1);
    EXPECT_EQ(dlg.Count(WM_NCDESTROY), 1);
    // The control got WM_DESTROY after its dialog and WM_NCDESTROY before it, newest link first each time.
    EXPECT_EQ(first.Count(WM_DESTROY), 1);
    EXPECT_EQ(first.Count(WM_NCDESTROY), 1);
    std::vector<std::pair<const void*, UINT>> ends;
    // Destruction may bring other messages as well, so only the two that matter here are compared.
    for (const auto& entry : journal) {
        if (entry.second == WM_DESTROY || entry.second == WM_NCDESTROY) ends.push_back(entry);
    }
    const std::vector<std::pair<const void*, UINT>> expected{
        {&dlg, WM_DESTROY},      {&second, WM_DESTROY},   {&first, WM_DESTROY},
        {&second, WM_NCDESTROY}, {&first, WM_NCDESTROY}, {&dlg, WM_NCDESTROY}};
    EXPECT_EQ(ends, expected);
    EXPECT_FALSE(handle.isValid());
    // The links outlive their windows as objects, but destruction has to unhook them.
    EXPECT_FALSE(first.IsAttached());
    EXPECT_FALSE(dlg.IsAttached());
}

TEST_F(TklWindows, ADetachedLinkSeesNothingMore) {
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    Create(&dlg, &hwnd);
    dlg.Detach();
    SendMessageW(hwnd, WM_USER + 1, 0, 0);
    EXPECT_EQ(dlg.Count(WM_USER + 1), 0);
    // Detaching removes the link and leaves the window alone.
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(TklWindows, ControlsAnswerTheLibraryMessages) {
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    Create(&dlg, &hwnd);
    CTklWin* win = CTklWin::FromHWND(hwnd);

    CTklWin* edit = win->GetDlgItem(103);
    edit->SetWindowTextW(u"site.example");  // from code, as a Windows edit: EN_CHANGE
    // Stops the test on an empty list, where back() would be undefined.
    ASSERT_FALSE(dlg.commands.empty());
    EXPECT_EQ(dlg.commands.back(), std::make_pair(WORD{103}, WORD{EN_CHANGE}));

    CTklWin* password = win->GetDlgItem(104);
    password->TypeText(u"s3cr\u00e9t");
    EXPECT_EQ(password->GetText(), u"");  // the window text holds no copy
    rqf::SecureString secret;
    // The secret leaves the control only through this message, which fills the SecureString whose
    // address is passed.
    EXPECT_TRUE(password->SendMessage(TKLM_GETSECURETEXT, 0, reinterpret_cast<LPARAM>(&secret)));
    rqf::PlainTextBuffer plain;
    secret.GetPlainText(plain);
    // The text went in as UTF-16 and comes out as UTF-8, so the one character U+00E9 becomes the
    // two bytes C3 A9.
    EXPECT_STREQ(plain.CStr(), "s3cr\xc3\xa9t");

    CTklWin* button = win->GetDlgItem(102);
    // WPARAM is the picture's id and LPARAM the module whose resources define it.
    button->SendMessage(TKLM_SETPICTURE, 901, reinterpret_cast<LPARAM>(tkltest::Module()));
    button->SendMessage(TKLM_SETTOOLTIP, 0, reinterpret_cast<LPARAM>(u"Tip"));
    EXPECT_EQ(button->GetPicture(), 901);
    EXPECT_EQ(button->GetTooltip(), u"Tip");
    // A null text removes the tooltip.
    button->SendMessage(TKLM_SETTOOLTIP, 0, 0);
    EXPECT_EQ(button->GetTooltip(), u"");

    dlg.commands.clear();
    button->Click();
    EXPECT_EQ(dlg.commands, (std::vector<std::pair<WORD, WORD>>{{102, BN_CLICKED}}));
    button->EnableWindow(FALSE);
    button->Click();
    EXPECT_EQ(dlg.commands.size(), 1u);  // a disabled button does not click

    CTklWin* check = win->GetDlgItem(105);
    // The click itself flips the box from clear to checked. BM_SETCHECK below then clears it from
    // code.
    check->Click();
    EXPECT_EQ(check->SendMessage(BM_GETCHECK), 1);
    check->SendMessage(BM_SETCHECK, BST_UNCHECKED);
    EXPECT_EQ(check->GetCheck(), 0);

    CTklWin* animation = win->GetDlgItem(106);
    // WPARAM is the number of times to play.
    animation->SendMessage(ACM_PLAY, 25, 0);
    EXPECT_TRUE(animation->IsAnimating());
    EXPECT_EQ(animation->GetPlayCount(), 25);
    animation->SendMessage(ACM_STOP, 0, 0);
    EXPECT_FALSE(animation->IsAnimating());
}

TEST_F(TklWindows, ChildLayoutsScaleWithTheParentsDpi) {
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    Create(&dlg, &hwnd);
    // The parent gets its new DPI before the page is created, so the page has to be scaled while
    // it is being built.
    win32::SetWindowDpi(hwnd, 144);
    CTklWin* page = QZ::CTklWindow::CreateDlgItemEx(hwnd, tkltest::Module(), 200);
    ASSERT_NE(page, nullptr);
    CTklWin* inner = page->GetDlgItem(202);
    ASSERT_NE(inner, nullptr);
    RECT r{};
    inner->GetWindowRect(&r);
    // Layout value 10 times 144/96 is 15, and 50 becomes 75.
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.right, 75);
    LOGFONTW f{};
    GetObjectW(inner->GetFont(), sizeof(f), &f);
    // Neither layout 200 nor the element names a font, yet 9 points are expected: 9 * 144 / 72 is
    // 18, negative because it states the character height.
    EXPECT_EQ(f.lfHeight, -MulDiv(9, 144, 72));
}

TEST_F(TklWindows, DpiChangeRescalesChildrenFromTheirLayoutRectangles) {
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    Create(&dlg, &hwnd);
    CTklWin* win = CTklWin::FromHWND(hwnd);
    win32::SetWindowDpi(hwnd, 192);
    // The rectangle 120,60,190,90 doubles to a left of 240 and a bottom of 180. Working from the
    // layout keeps a repeated message from doubling it again, which would give 480.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(192, 192), 0);
    RECT r{};
    win->GetDlgItem(102)->GetWindowRect(&r);
    EXPECT_EQ(r.left, 240);
    EXPECT_EQ(r.bottom, 180);
}

TEST_F(TklWindows, ModalDialogRunsUntilEndDialogAndIsThenDestroyed) {
    Recorder<HWND> owner;
    HWND ownerHwnd = nullptr;
    Create(&owner, &ownerHwnd);
    ShowWindow(ownerHwnd, SW_SHOW);
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    // Captures hwnd by reference because Create fills it only later.
    dlg.answer = [&](UINT msg, WPARAM w, LPARAM, LRESULT&) {
        if (msg == WM_COMMAND && LOWORD(w) == 102) {
            CTklWindowHelper::EndDialog(hwnd, 102);
            return true;
        }
        return false;
    };
    Create(&dlg, &hwnd, ownerHwnd);
    bool ownerDisabledDuringLoop = false;
    // DoDialogBox does not return until the dialog ends, so what is to happen inside its loop is
    // handed over beforehand.
    W32ScriptModalIdle([&] {
        // Has to be read inside the loop, since the owner is enabled again once the call returns.
        ownerDisabledDuringLoop = !IsWindowEnabled(ownerHwnd);
        EXPECT_TRUE(CTklWindowHelper::IsInModalDialogMap(hwnd));
        CTklWin::FromHWND(hwnd)->GetDlgItem(102)->Click();
    });
    // The scripted click sends WM_COMMAND for 102, the answer above calls EndDialog with 102, and
    // that value comes back here.
    EXPECT_EQ(CTklWindowHelper::DoDialogBox(hwnd, ownerHwnd, 1), 102);
    EXPECT_TRUE(ownerDisabledDuringLoop);
    EXPECT_TRUE(IsWindowEnabled(ownerHwnd));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(CTklWindowHelper::IsInModalDialogMap(hwnd));
}

TEST_F(TklWindows, ClosingAModalDialogsWindowEndsItsLoop) {
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    Create(&dlg, &hwnd);
    W32ScriptModalIdle([&] { SendMessageW(hwnd, WM_CLOSE, 0, 0); });
    // No EndDialog supplied a result, so closing the window gives -1.
    EXPECT_EQ(CTklWindowHelper::DoDialogBox(hwnd, nullptr, 1), -1);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(TklWindows, NestedModalDialogsEndInnermostFirst) {
    Recorder<HWND> outer;
    HWND outerHwnd = nullptr;
    Create(&outer, &outerHwnd);
    Recorder<HWND> inner;
    HWND innerHwnd = nullptr;
    INT_PTR innerResult = 0;
    W32ScriptModalIdle([&] {
        Create(&inner, &innerHwnd, outerHwnd);
        // Registered from within the outer loop's callback and just before the inner loop starts,
        // so it is the inner loop that runs it.
        W32ScriptModalIdle([&] { CTklWindowHelper::EndDialog(innerHwnd, 7); });
        innerResult = CTklWindowHelper::DoDialogBox(innerHwnd, outerHwnd, 1);
        // Ending the inner dialog must leave the outer one standing, and it is ended only
        // afterwards with its own result.
        EXPECT_TRUE(IsWindow(outerHwnd));
        CTklWindowHelper::EndDialog(outerHwnd, 8);
    });
    EXPECT_EQ(CTklWindowHelper::DoDialogBox(outerHwnd, nullptr, 1), 8);
    EXPECT_EQ(innerResult, 7);
}

TEST_F(TklWindows, ALinkShowsTheHandOverItsClientAreaWhileEnabled) {
    Recorder<HWND> dlg;
    HWND hwnd = nullptr;
    Create(&dlg, &hwnd);
    CTklWin* link = CTklWin::FromHWND(hwnd)->GetDlgItem(108);
    ASSERT_NE(link, nullptr);
    HWND h = link->GetHWND();
    // The arrow is set before each message, so a hand seen afterwards can only come from the
    // control's answer. The low word is the hit-test code, the high word the mouse message.
    auto setCursor = [h](WORD hit) {
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return SendMessageW(h, WM_SETCURSOR, reinterpret_cast<WPARAM>(h), MAKELPARAM(hit, WM_MOUSEMOVE));
    };
    EXPECT_TRUE(setCursor(HTCLIENT));
    // 32649 is the id of IDC_HAND, 32512 that of IDC_ARROW.
    EXPECT_EQ(win32::CurrentCursorId(), 32649);
    setCursor(0);  // off the client area: not the link's
    EXPECT_EQ(win32::CurrentCursorId(), 32512);
    link->EnableWindow(FALSE);
    setCursor(HTCLIENT);
    EXPECT_EQ(win32::CurrentCursorId(), 32512);
    // Other controls leave the cursor to the window manager.
    HWND text = CTklWin::FromHWND(hwnd)->GetDlgItem(101)->GetHWND();
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    SendMessageW(text, WM_SETCURSOR, reinterpret_cast<WPARAM>(text), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(win32::CurrentCursorId(), 32649);
}

TEST_F(TklWindows, TermTakesTheWindowClassBackAndTheNextInitRegistersItAgain) {
    WNDCLASSEXW wc{};
    // GetClassInfoExW needs the structure's size filled in.
    wc.cbSize = sizeof(wc);
    Recorder<HWND> first;
    HWND hwnd = nullptr;
    ASSERT_NE(Create(&first, &hwnd), nullptr);
    ASSERT_TRUE(GetClassInfoExW(nullptr, u"TKLWindow", &wc));
    // A window class cannot be unregistered while a window of it exists, so the dialog goes before
    // Term.
    DestroyWindow(hwnd);
    QZ::CTklApp::Term();
    // Its procedure would go with the library when the module that brought it is freed.
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"TKLWindow", &wc));

    // Load calls Init again, which has to bring the class back, and reloads the layouts that the
    // next Create needs.
    tkltest::Load();
    Recorder<HWND> second;
    ASSERT_NE(Create(&second, &hwnd), nullptr);
    EXPECT_EQ(second.Count(WM_INITDIALOG), 1);
    // The new window has to be known to the library, not merely exist.
    EXPECT_NE(CTklWin::FromHWND(hwnd), nullptr);
    DestroyWindow(hwnd);
}
