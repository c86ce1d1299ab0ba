// The window library's dialogs against Windows' dialog manager and modal-dialog order: Tab, Enter and Esc pressed
// in a dialog, the order EndDialog keeps, EndDialog during WM_INITDIALOG or from another thread's send, owners
// that are child windows, and creation messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "tkl/TklWindow.h"
#include "win32/testing.h"

using QZ::CTklWin;
using QZ::CTklWindowHelper;

namespace {

// The value is only a key. Load registers the layout under it, and LoadXml and CreateDlg are
// handed the same value, so no library has to be loaded for these tests.
HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e5d0000)); }

// The tests depend on the order and ids in here. Elements of layout 300 are reached by Tab in the
// order they are written, with the container's check box in its container's place. Button 2 has
// the value of IDCANCEL, 305 is the default button, and memo 308 holds at most 5 characters. In
// layout 330 the combo names edit 331 as its buddy, which is how a pick ends up in that edit.
const char kLayout[] = R"(<?xml version="1.0"?>
<tklres>
  <layout id="300" caption="Keys" size="300,200" style="popup">
    <element kind="edit" id="301" rect="10,10,110,30"/>
    <element kind="container" id="302" rect="10,40,200,80">
      <element kind="check" id="303" rect="0,0,50,20"/>
      <element kind="static" id="304" rect="60,0,100,20" text="label"/>
    </element>
    <element kind="button" id="305" rect="10,90,80,110" style="default" text="Save"/>
    <element kind="button" id="2" rect="90,90,160,110" text="Cancel"/>
    <element kind="button" id="306" rect="170,90,240,110" visible="0"/>
    <element kind="edit" id="307" rect="10,120,110,140" enabled="0"/>
    <element kind="memo" id="308" rect="10,150,110,190" maxlen="5"/>
  </layout>
  <layout id="330" caption="Sites" size="300,200" style="popup">
    <element kind="memo" id="331" rect="10,10,200,30"/>
    <element kind="combo" id="332" rect="185,10,200,30" buddy="331"/>
    <element kind="placeholder" id="333" rect="10,40,290,80"/>
  </layout>
  <layout id="310" caption="Owner" size="400,300" style="popup">
    <element kind="container" id="311" rect="10,10,200,200"/>
  </layout>
</tklres>
)";

// Registration comes first, because LoadXml looks TKLRES.XML up among the module's resources. The
// table is static so that it stays valid after Load returns, and the size leaves out the literal's
// closing null, which is not part of the XML.
void Load() {
    static const W32EmbeddedResource entries[] = {
        {"TKLXML", "TKLRES.XML", reinterpret_cast<const unsigned char*>(kLayout), sizeof(kLayout) - 1},
    };
    W32RegisterModuleResources(Module(), entries, 1);
    QZ::CTklApp::Init(nullptr);
    QZ::CTklApp::LoadXml(Module(), u"TKLRES.XML", nullptr, 0, nullptr);
}

// A dialog's message map: answers what the test says and passes the rest on.
struct Map : QZ::CMessageChainT<HWND> {
    // May be empty, and may be set or replaced after the dialog has been created; it is looked at
    // afresh for each message.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> answer;
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& result, DWORD mapId) override {
        // True ends the handling with the result the answer has set. False passes the message on,
        // so a test can watch messages without changing what the dialog does with them.
        if (answer && answer(msg, w, l, result)) return true;
        return NextProcessWindowMessage(msg, w, l, result, mapId);
    }
};

// One logged message reduced to what the tests compare. The lParam is left out, so two messages
// that differ only there count as equal.
struct Seen {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    bool operator==(const Seen&) const = default;
};

// Keeps the order of the log and filters by message, not by window. A test that cares about the
// window limits the log when it starts it or erases the other entries afterwards.
std::vector<Seen> Logged(std::initializer_list<UINT> msgs) {
    std::vector<Seen> out;
    for (const win32::LoggedMessage& m : win32::MessageLog()) {
        if (std::find(msgs.begin(), msgs.end(), m.msg) != msgs.end()) out.push_back({m.hwnd, m.msg, m.wParam});
    }
    return out;
}

// Text for failure messages, one group of handle, message and wParam per entry.
std::string Describe(const std::vector<Seen>& seq) {
    std::string out;
    for (const Seen& s : seq) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%p %#x %#zx) ", static_cast<void*>(s.hwnd), s.msg, static_cast<size_t>(s.wParam));
        out += buf;
    }
    return out;
}

struct TklDialogs : ::testing::Test {
    void SetUp() override { Load(); }
    // Windows, the log, modal scripts and held keys outlive a test's body, so they are cleared
    // here or they would leak into the next test. Destroying a dialog takes its children with it,
    // so a handle later in the list may already be gone; DestroyWindow then merely fails.
    void TearDown() override {
        for (HWND h : win32::LiveWindows()) DestroyWindow(h);
        win32::StopMessageLog();
        win32::ClearMessageLog();
        win32::ClearModalScripts();
        win32::ReleaseAllKeys();
    }
    // The out parameter is dropped and the return value used. WM_INITDIALOG is sent before
    // CreateDlg returns, so a test that needs the handle during that message has to call CreateDlg
    // itself with its own variable.
    HWND Create(Map* map, int layout = 300, HWND owner = nullptr) {
        HWND hwnd = nullptr;
        return CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &hwnd, u"", map, Module(), layout,
                                           owner, 0, 0);
    }
    // Also finds controls nested in a container, such as 303 inside 302. The id must exist in the
    // dialog's layout, since the lookup's result is used unchecked.
    static HWND Item(HWND dlg, int id) { return CTklWin::FromHWND(dlg)->GetDlgItem(id)->GetHWND(); }
    // Pumps until idle, so the key-down, the character, the key-up and the commands they cause
    // have been handled on return. A failed ASSERT leaves only this helper, not the calling test.
    static void Press(int vk) {
        ASSERT_TRUE(win32::PressKey(vk));
        win32::PumpUntilIdle();
    }
};

}  // namespace

TEST_F(TklDialogs, TabAndShiftTabMoveTheFocusThroughTheTabStopsInOrder) {
    Map map;
    HWND dlg = Create(&map);
    ShowWindow(dlg, SW_SHOW);
    SetFocus(Item(dlg, 301));
    // The hidden button, the disabled edit and the static are no stops; the check box inside the container is.
    const std::vector<int> forward{303, 305, 2, 308, 301};
    // The last step goes from 308, the final stop, back to 301, so the wrap at the end is covered
    // too.
    for (int id : forward) {
        Press(VK_TAB);
        EXPECT_EQ(GetFocus(), Item(dlg, id)) << "tab to " << id;
    }
    // Shift stays down across all the presses below, until it is released explicitly.
    win32::SetKeyState(VK_SHIFT, true);
    // Starting from 301, the first step already wraps backwards to the last stop, 308.
    const std::vector<int> backward{308, 2, 305, 303, 301};
    for (int id : backward) {
        Press(VK_TAB);
        EXPECT_EQ(GetFocus(), Item(dlg, id)) << "shift+tab to " << id;
    }
    win32::SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(CTklWin::FromHWND(Item(dlg, 301))->GetText(), u"");  // the edit kept no tab
}

TEST_F(TklDialogs, KeysReachTheDialogsMapAndWhatItLeavesBecomesTheDialogsCommand) {
    Map map;
    HWND dlg = Create(&map);
    ShowWindow(dlg, SW_SHOW);
    HWND edit = Item(dlg, 301), save = Item(dlg, 305), cancel = Item(dlg, 2);
    struct Case {
        const char* name;
        HWND focus;
        int key;
        std::vector<Seen> expected;  // key, character and command messages of the dialog and the control, in order
    };
    // The sequences show the route of a key. The key-down is seen by the dialog, not the control.
    // An edit gets the character first and the dialog after it, while a button's character goes to
    // the dialog alone. The command follows the character, and the key-up goes to whatever has the
    // focus by then: in the Tab case that is Cancel, because the focus has already moved on from
    // Save.
    const std::vector<Case> cases = {
        {"Enter in the edit gives the default button's command",
         edit,
         VK_RETURN,
         {{dlg, WM_KEYDOWN, VK_RETURN},
          {edit, WM_CHAR, 13},
          {dlg, WM_CHAR, 13},
          {dlg, WM_COMMAND, MAKEWPARAM(305, BN_CLICKED)},
          {edit, WM_KEYUP, VK_RETURN}}},
        {"Esc in the edit gives IDCANCEL",
         edit,
         VK_ESCAPE,
         {{dlg, WM_KEYDOWN, VK_ESCAPE},
          {edit, WM_CHAR, 27},
          {dlg, WM_CHAR, 27},
          {dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
          {edit, WM_KEYUP, VK_ESCAPE}}},
        {"Enter on a focused push button gives that button's command",
         cancel,
         VK_RETURN,
         {{dlg, WM_KEYDOWN, VK_RETURN},
          {dlg, WM_CHAR, 13},
          {dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
          {cancel, WM_KEYUP, VK_RETURN}}},
        {"Tab reaches the dialog as a key and a character",
         save,
         VK_TAB,
         {{dlg, WM_KEYDOWN, VK_TAB}, {dlg, WM_CHAR, 9}, {cancel, WM_KEYUP, VK_TAB}}},
    };
    for (const Case& c : cases) {
        // The focus moves before the log is cleared and started, so notifications of the move
        // cannot enter the expected sequence.
        SetFocus(c.focus);
        win32::ClearMessageLog();
        win32::StartMessageLog();
        Press(c.key);
        win32::StopMessageLog();
        auto got = Logged({WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_COMMAND});
        EXPECT_EQ(got, c.expected) << c.name << ": " << Describe(got);
    }

    // Without a default button Enter is IDOK.
    SetWindowLongPtrW(save, GWL_STYLE, GetWindowLongPtrW(save, GWL_STYLE) & ~BS_DEFPUSHBUTTON);
    std::vector<std::pair<WORD, WORD>> commands;
    map.answer = [&](UINT msg, WPARAM w, LPARAM, LRESULT&) {
        if (msg == WM_COMMAND) commands.emplace_back(LOWORD(w), HIWORD(w));
        return false;
    };
    SetFocus(edit);
    Press(VK_RETURN);
    // The style was taken away after the dialog was created, so the default button must be looked
    // up when the key is pressed: the same key in the same edit gave 305 in the first case and
    // gives IDOK now.
    EXPECT_EQ(commands, (std::vector<std::pair<WORD, WORD>>{{IDOK, BN_CLICKED}}));
}

TEST_F(TklDialogs, KeysTheMapHandlesGoNoFurtherAndAControlThatWantsAllKeysKeepsThem) {
    Map map;
    HWND dlg = Create(&map);
    ShowWindow(dlg, SW_SHOW);
    HWND edit = Item(dlg, 301);
    int commands = 0;
    map.answer = [&](UINT msg, WPARAM w, LPARAM, LRESULT& r) {
        if (msg == WM_COMMAND) ++commands;
        r = 0;
        // Enter and Esc are taken as characters, because their command follows the dialog's
        // WM_CHAR. Tab has to be taken at the key-down, which is where the focus would move.
        return (msg == WM_CHAR && (w == 13 || w == 27)) || (msg == WM_KEYDOWN && w == VK_TAB);
    };
    SetFocus(edit);
    for (int key : {VK_RETURN, VK_ESCAPE, VK_TAB}) Press(key);
    EXPECT_EQ(commands, 0);
    EXPECT_EQ(GetFocus(), edit);  // the map took the Tab key-down

    // Asks for all keys through WM_GETDLGCODE and then consumes key-downs and characters itself,
    // recording them. Other messages go on down the chain.
    struct WantsAll : QZ::CMessageChainT<QZ::CTklWin*> {
        std::vector<UINT> keys;
        bool ProcessWindowMessage(QZ::CTklWin*, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
            if (msg == WM_GETDLGCODE) {
                r = DLGC_WANTALLKEYS;
                return true;
            }
            if (msg == WM_KEYDOWN || msg == WM_CHAR) {
                keys.push_back(msg);
                r = 0;
                return true;
            }
            return NextProcessWindowMessage(msg, w, l, r, id);
        }
    } wants;
    QZ::CTklWindow control(CTklWin::FromHWND(edit));
    control.SubclassWindow(&wants);
    // With the dialog's answer gone nothing but the control can hold Tab and Enter back, so the
    // unchanged focus and the missing command below are the control's doing.
    map.answer = nullptr;
    // Limited to the dialog: the edit does receive these keys, and an unlimited log would not be
    // empty.
    win32::StartMessageLog(dlg);
    Press(VK_TAB);
    Press(VK_RETURN);
    EXPECT_EQ(wants.keys, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_CHAR}));
    EXPECT_TRUE(Logged({WM_KEYDOWN, WM_CHAR, WM_COMMAND}).empty());
    EXPECT_EQ(GetFocus(), edit);
    // The map is a local while the edit lives on until TearDown, so it leaves the window's chain
    // before its scope ends.
    wants.Detach();
}

TEST_F(TklDialogs, AnEditKeepsASelectionThatTypingReplacesAndStopsAtItsLayoutLimit) {
    Map map;
    HWND dlg = Create(&map);
    CTklWin* memo = CTklWin::FromHWND(Item(dlg, 308));
    memo->SetWindowTextW(u"abc");
    DWORD a = 9, b = 9;
    // The result packs the start in the low word and the end in the high word, so (3, 3) is an
    // empty selection with the caret behind "abc".
    EXPECT_EQ(memo->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b)), MAKELRESULT(3, 3));
    // Start and end go to EM_SETSEL; a null typed only changes the selection. Text and selection
    // are the state expected afterwards.
    struct Step {
        WPARAM start;
        LPARAM end;
        const char16_t* typed;
        const char16_t* text;
        LRESULT selection;
    };
    // The steps build on each other, so their order matters. Typing "xy" over the "a" of "abc"
    // gives "xybc" with the caret at 2; backspace over characters 1 to 3 leaves "xc". Two of the
    // five allowed characters are then in use, so only "123" of "123456" fits.
    const std::vector<Step> steps = {
        {0, -1, nullptr, u"abc", MAKELRESULT(0, 3)},             // select all
        {3, 1, nullptr, u"abc", MAKELRESULT(1, 3)},              // reported low to high
        {static_cast<WPARAM>(-1), 0, nullptr, u"abc", MAKELRESULT(1, 1)},  // -1: none, the caret stays
        {0, 1, u"xy", u"xybc", MAKELRESULT(2, 2)},               // typing replaces the selection
        {1, 3, u"\b", u"xc", MAKELRESULT(1, 1)},                 // backspace takes the selection
        {0, 0, u"123456", u"123xc", MAKELRESULT(3, 3)},          // typing stops at the layout's limit of 5
    };
    for (const Step& s : steps) {
        memo->SendMessage(EM_SETSEL, s.start, s.end);
        if (s.typed) memo->TypeText(s.typed);
        EXPECT_EQ(memo->GetText(), s.text);
        EXPECT_EQ(memo->SendMessage(EM_GETSEL, 0, 0), s.selection) << "step " << (&s - steps.data());
    }
}

TEST_F(TklDialogs, EndDialogEnablesHidesAndActivatesTheOwnerAllBeforeTheDialogIsDestroyed) {
    Map ownerMap;
    HWND owner = Create(&ownerMap, 310);
    ShowWindow(owner, SW_SHOW);
    Map map;
    HWND dlg = Create(&map, 300, owner);
    map.answer = [&](UINT msg, WPARAM w, LPARAM, LRESULT&) {
        if (msg == WM_COMMAND && LOWORD(w) == 305) {
            // Started right before EndDialog, so messages from creating the dialog and from
            // disabling the owner stay out of the sequence.
            win32::StartMessageLog();
            CTklWindowHelper::EndDialog(dlg, 305);
            return true;
        }
        return false;
    };
    bool ownerDisabled = false;
    // DoDialogBox blocks until the dialog ends, so what happens inside its loop is scripted
    // beforehand. The owner's state is read before the click, because EndDialog enables it again.
    W32ScriptModalIdle([&] {
        ownerDisabled = !IsWindowEnabled(owner);
        CTklWin::FromHWND(Item(dlg, 305))->Click();
    });
    EXPECT_EQ(CTklWindowHelper::DoDialogBox(dlg, owner, 1), 305);
    EXPECT_TRUE(ownerDisabled);
    auto got = Logged({WM_ENABLE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGED, WM_ACTIVATE, WM_DESTROY});
    // The dialog's controls are destroyed with it and log messages of their own, which are not
    // part of the order under test.
    std::erase_if(got, [&](const Seen& s) { return s.hwnd != owner && s.hwnd != dlg; });
    // The owner is enabled first because a disabled window cannot take the activation. Were the
    // dialog destroyed while it was still active, Windows would pick the next active window
    // itself, possibly one of another program.
    const std::vector<Seen> expected = {
        {owner, WM_ENABLE, TRUE},
        {dlg, WM_WINDOWPOSCHANGED, 0},  // hidden, without WM_SHOWWINDOW
        {dlg, WM_ACTIVATE, WA_INACTIVE},
        {owner, WM_ACTIVATE, WA_ACTIVE},
        {dlg, WM_DESTROY, 0},
    };
    EXPECT_EQ(got, expected) << Describe(got);
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
}

TEST_F(TklDialogs, EndDialogDuringInitDialogReturnsItsValueWithoutShowingTheDialog) {
    Map ownerMap;
    HWND owner = Create(&ownerMap, 310);
    ShowWindow(owner, SW_SHOW);
    Map map;
    HWND dlg = nullptr;
    // Returning false lets WM_INITDIALOG go on to the usual handling after EndDialog has stored
    // its value.
    map.answer = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_INITDIALOG) CTklWindowHelper::EndDialog(dlg, 42);
        return false;
    };
    // The handle is known inside WM_INITDIALOG through the out parameter.
    CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dlg, u"", &map, Module(), 300, owner, 0, 0);
    // Ending the dialog this early leaves the window alive. DoDialogBox finds the stored 42,
    // returns it without showing the dialog and destroys the window.
    ASSERT_TRUE(IsWindow(dlg));
    // Started after creation, so the empty log below speaks for DoDialogBox alone: the owner was
    // neither disabled nor enabled again.
    win32::StartMessageLog();
    EXPECT_EQ(CTklWindowHelper::DoDialogBox(dlg, owner, 1), 42);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_TRUE(Logged({WM_SHOWWINDOW, WM_ENABLE}).empty());
    EXPECT_EQ(win32::ModalLoopDepth(), 0);
}

TEST_F(TklDialogs, AnEndDialogInAMessageSentFromAnotherThreadWakesTheModalLoop) {
    Map map;
    HWND dlg = Create(&map);
    const UINT kEnd = WM_USER + 50;
    map.answer = [&](UINT msg, WPARAM, LPARAM, LRESULT& r) {
        if (msg != kEnd) return false;
        // Runs on the dialog's thread, although the worker sent the message. A sent message is
        // delivered inside the wait and leaves nothing in the queue, so EndDialog has to wake the
        // loop itself.
        CTklWindowHelper::EndDialog(dlg, 9);
        r = 1;
        return true;
    };
    // Atomic because the test's thread and the worker both use them.
    std::atomic<bool> returned{false}, stuck{false};
    std::thread worker;
    // The worker is started from inside the modal loop, so its message cannot arrive before the
    // loop runs.
    W32ScriptModalIdle([&] {
        worker = std::thread([&] {
            SendMessageW(dlg, kEnd, 0, 0);
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!returned && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Two seconds without a return count as a hang. The test then fails on the flag and
            // does not block for good.
            if (!returned) {
                stuck = true;
                PostMessageW(dlg, WM_NULL, 0, 0);  // wake it so that the test can end
            }
        });
    });
    EXPECT_EQ(CTklWindowHelper::DoDialogBox(dlg, nullptr, 1), 9);
    // Set before the join: otherwise the worker would wait out its two seconds and report a hang
    // that did not happen.
    returned = true;
    worker.join();
    EXPECT_FALSE(stuck);
}

TEST_F(TklDialogs, ADialogOverAChildWindowDisablesItsTopLevelWindow) {
    Map ownerMap;
    HWND owner = Create(&ownerMap, 310);
    ShowWindow(owner, SW_SHOW);
    HWND inner = Item(owner, 311);
    Map map;
    HWND dlg = Create(&map, 300, inner);
    bool topDisabled = false, innerEnabled = false;
    W32ScriptModalIdle([&] {
        topDisabled = !IsWindowEnabled(owner);
        // IsWindowEnabled reports a window's own state, not its parent's. The inner window
        // therefore still counts as enabled while its top-level window is disabled.
        innerEnabled = IsWindowEnabled(inner) != FALSE;
        CTklWindowHelper::EndDialog(dlg, 1);
    });
    EXPECT_EQ(CTklWindowHelper::DoDialogBox(dlg, inner, 1), 1);
    EXPECT_TRUE(topDisabled);
    EXPECT_TRUE(innerEnabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(TklDialogs, APopupDialogHearsItsSizeAndPlaceBeforeWmInitDialog) {
    Map map;
    // All four messages are sent while the dialog is being created, so the log has to run before
    // Create.
    win32::StartMessageLog();
    HWND dlg = Create(&map);
    std::vector<UINT> order;
    for (const auto& m : win32::MessageLog(dlg)) {
        if (m.msg == WM_CREATE || m.msg == WM_SIZE || m.msg == WM_MOVE || m.msg == WM_INITDIALOG) order.push_back(m.msg);
    }
    // Comparing the whole list also checks that each of the four arrives exactly once.
    EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE, WM_INITDIALOG}));
}

TEST_F(TklDialogs, TheComboButtonsDropDownListOpensOnAClickAndAPickSelectsNotifiesAndFillsItsEdit) {
    Map map;
    std::vector<std::pair<WORD, WORD>> commands;  // (control, notification)
    std::vector<LRESULT> selectionAtChange;
    HWND dlg = nullptr;
    map.answer = [&](UINT msg, WPARAM w, LPARAM, LRESULT&) {
        if (msg != WM_COMMAND) return false;
        commands.emplace_back(LOWORD(w), HIWORD(w));
        // Read inside the notification to show that the new selection is already in place when the
        // owner hears of it.
        if (HIWORD(w) == CBN_SELCHANGE) selectionAtChange.push_back(SendMessageW(Item(dlg, 332), CB_GETCURSEL, 0, 0));
        if (HIWORD(w) == CBN_DROPDOWN) SendMessageW(Item(dlg, 332), CB_SETCURSEL, 1, 0);  // the owner selects on opening
        return false;
    };
    // The answer uses dlg for CBN_DROPDOWN and CBN_SELCHANGE, and dlg is null until Create
    // returns. Those notifications come from the clicks and picks further down.
    dlg = Create(&map, 330);
    CTklWin* combo = CTklWin::FromHWND(Item(dlg, 332));
    CTklWin* edit = CTklWin::FromHWND(Item(dlg, 331));
    for (const char16_t* text : {u"one.example", u"two.example", u"Other"})
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(combo->SendMessage(CB_GETCOUNT), 3);
    EXPECT_FALSE(combo->PickItem(0));  // closed: nothing to pick from
    combo->Click();
    EXPECT_TRUE(combo->IsDroppedDown());
    EXPECT_TRUE(combo->SendMessage(CB_GETDROPPEDSTATE));
    // Entry 1 is what the owner set during CBN_DROPDOWN. That causes no CBN_SELCHANGE, which is
    // why the list of commands below holds a single one, from the pick.
    EXPECT_EQ(combo->SendMessage(CB_GETCURSEL), 1);
    // Three entries make 0 to 2 the valid picks. A refused pick leaves the list open, so the next
    // one still succeeds.
    EXPECT_FALSE(combo->PickItem(3));
    EXPECT_TRUE(combo->PickItem(2));
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(edit->GetText(), u"Other");
    // The buddy edit's own EN_CHANGE falls between the selection change and the close, so an owner
    // can already read the new text when CBN_CLOSEUP arrives.
    EXPECT_EQ(commands, (std::vector<std::pair<WORD, WORD>>{
                            {332, CBN_DROPDOWN}, {332, CBN_SELCHANGE}, {331, EN_CHANGE}, {332, CBN_CLOSEUP}}));
    EXPECT_EQ(selectionAtChange, (std::vector<LRESULT>{2}));

    // A second click closes an open list without a pick; CB_SHOWDROPDOWN opens and closes it too.
    commands.clear();
    combo->Click();
    combo->Click();
    combo->SendMessage(CB_SHOWDROPDOWN, TRUE);
    combo->SendMessage(CB_SHOWDROPDOWN, FALSE);
    EXPECT_EQ(commands, (std::vector<std::pair<WORD, WORD>>{
                            {332, CBN_DROPDOWN}, {332, CBN_CLOSEUP}, {332, CBN_DROPDOWN}, {332, CBN_CLOSEUP}}));
    char16_t text[32];
    // The return value is the length without the closing null: "one.example" has 11 characters.
    EXPECT_EQ(combo->SendMessage(CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)), 11);
    EXPECT_EQ(std::u16string(text), u"one.example");
    // Deleting answers with the number of entries left, 2 of 3.
    EXPECT_EQ(combo->SendMessage(CB_DELETESTRING, 0), 2);
    EXPECT_EQ(combo->SendMessage(CB_GETCURSEL), 0);  // the selected entry (1, set at the last opening) moved up
}

TEST_F(TklDialogs, TheSearchPlaceholderAnswersTheWindowThatHostsTheSearchControl) {
    Map map;
    HWND dlg = Create(&map, 330);
    HWND placeholder = Item(dlg, 333);
    EXPECT_EQ(SendMessageW(placeholder, 0x466, 1, 0), TRUE);
    HWND host = reinterpret_cast<HWND>(SendMessageW(placeholder, 0x467, 0, 0));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(GetParent(host), placeholder);
    // Asking again must give the same window and not create a second one.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(placeholder, 0x467, 0, 0)), host);  // one host
    RECT ph{}, r{};
    GetWindowRect(placeholder, &ph);
    GetWindowRect(host, &r);
    // Both rectangles are in screen coordinates, so equality means that the host covers its
    // placeholder exactly.
    EXPECT_TRUE(EqualRect(&ph, &r));
    // Other controls do not answer it.
    EXPECT_EQ(SendMessageW(Item(dlg, 331), 0x467, 0, 0), 0);
}
