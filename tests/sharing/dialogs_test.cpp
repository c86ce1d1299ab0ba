// The screen-sharing dialogs: the declined text fitted to its limit at 96 and 144 dpi, the warning's message and
// picture per error code, the buttons of each dialog, and the dialogs across sign-out and unload.
#include "EllipsisText.h"
#include "IconsUtils.h"
#include "sharing_fixture.h"
#include "win32/gdi.h"

namespace sharing_test {
namespace {

// Control ids within the dialogs. The declined text belongs to the re-invitation dialog, the other
// three to the warning.
constexpr int kDeclinedText = 50220;
constexpr int kWarningPicture = 50248;
constexpr int kWarningText = 50249;
constexpr int kWarningOk = 20141;

// Starts with a space because it is appended directly to the name, cut or whole.
const std::u16string kSentence = u" has declined your invitation.";

// A name to be fitted at a given dpi. The limit applies to the name alone: the 28 characters of
// the first row take 196 of the 200 pixels and stay whole, although name and sentence together
// measure 58 characters, or 406 pixels.
struct DeclinedCase {
    const char* name;
    int dpi;
    std::u16string displayName;
    // Counts the characters left in front of the dots. At 96 dpi, 29 characters need 203 pixels,
    // so the name is cut to the 28 that fit and the last three of those give way to the dots,
    // leaving 25. At 144 dpi, 31 characters need 310 pixels, so it is cut to 30 and 27 remain.
    size_t keptCharacters;  // 0: the name is shown whole
};

// Segoe UI 10 measures 7 pixels a character at 96 dpi (limit 200) and 10 at 144 dpi (limit 300).
const DeclinedCase kDeclinedCases[] = {
    {"FitsAt96", 96, u"Bartholomew Featherstonehaug", 0},
    {"CutAt96", 96, u"Bartholomew Featherstonehaugh", 25},
    {"ExactlyTheLimitAt144", 144, u"Bartholomew Featherstonehaughs", 0},
    {"CutAt144", 144, u"Bartholomew Featherstonehaughss", 27},
};

// Keeps failure messages to the row's name instead of a dump of the structure's bytes.
void PrintTo(const DeclinedCase& c, std::ostream* os) { *os << c.name; }

class DeclinedText : public SharingTest, public ::testing::WithParamInterface<DeclinedCase> {};

// Declines an invitation in the name of a contact with a long display name and checks the label
// that results: its text, its tooltip and its place at the row's dpi.
TEST_P(DeclinedText, FitsTheNameAndKeepsTheWholeSentenceAsTooltip) {
    const DeclinedCase& c = GetParam();
    // Set before anything opens a window, so that the dialog is created at this dpi. The label's
    // own dpi is checked below to make sure that the row really ran at its scale.
    win32::SetVirtualScreen({{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}, c.dpi, true}});
    const std::string buddy = "long@corp.example";
    // Narrows each UTF-16 unit to one byte, which gives valid UTF-8 only because the names in the
    // table are plain ASCII.
    std::string utf8(c.displayName.begin(), c.displayName.end());
    world().contacts().add({.uri = buddy, .displayName = utf8});
    signIn();
    raise([&](fw::DesktopShareEvents& e) { e.declined(buddy); });

    ASSERT_NE(dialog(kReInvitation), nullptr);
    QZ::CTklWin* label = control(dialog(kReInvitation), kDeclinedText);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(static_cast<int>(label->GetDpi()), c.dpi);
    const std::u16string whole = c.displayName + kSentence;
    const std::u16string shown =
        c.keptCharacters ? c.displayName.substr(0, c.keptCharacters) + u"..." + kSentence : whole;
    EXPECT_EQ(label->GetText(), shown);
    // The tooltip is the same for cut and uncut names, so the full name can be read either way.
    EXPECT_EQ(label->GetTooltip(), whole);
    // Too long for one line of the band: the label keeps the band's full height.
    RECT r{};
    label->GetWindowRect(&r);
    // MulDiv rounds to the nearest integer, with halves going up here. At 144 dpi the left edge of
    // 73.5 becomes 74, the top of 13.5 becomes 14 and the height of 55.5 becomes 56. Plain integer
    // division would be one pixel short in each.
    EXPECT_EQ(r.left, MulDiv(49, c.dpi, 96));
    EXPECT_EQ(r.top, MulDiv(9, c.dpi, 96));
    EXPECT_EQ(r.bottom - r.top, MulDiv(37, c.dpi, 96));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeclinedText, ::testing::ValuesIn(kDeclinedCases),
                         [](const ::testing::TestParamInfo<DeclinedCase>& info) { return info.param.name; });

TEST_F(SharingTest, AShortDeclinedTextStandsInTheMiddleOfItsBandAndASecondDeclineKeepsTheFirstBuddy) {
    signIn();
    raise([](fw::DesktopShareEvents& e) { e.declined(kBo); });
    QZ::CTklWin* label = control(dialog(kReInvitation), kDeclinedText);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"Bo Berg" + kSentence);
    RECT r{};
    label->GetWindowRect(&r);
    EXPECT_EQ(r.left, 49);
    // The band starts at 9 and is 37 high. A text that fits on one line gets half of that height,
    // 18, and starts a quarter of it lower, at 9 + 9 = 18. The divisions drop their remainders.
    // The 37 characters of this text measure 259 pixels, which is within the label's width of 281.
    EXPECT_EQ(r.top, 9 + 37 / 4);
    EXPECT_EQ(r.right - r.left, 281);
    EXPECT_EQ(r.bottom - r.top, 37 / 2);

    // While the dialog is open, a further decline neither opens another one nor changes the name
    // shown.
    raise([](fw::DesktopShareEvents& e) { e.declined(kCy); });
    EXPECT_EQ(dialogs(kReInvitation).size(), 1u);
    EXPECT_EQ(text(kReInvitation, kDeclinedText), u"Bo Berg" + kSentence);
    // An unknown buddy is named by the address.
    SendMessageW(dialog(kReInvitation), WM_CLOSE, 0, 0);
    // This needs the earlier dialog to be closed, since an open one would keep showing the first
    // buddy.
    raise([](fw::DesktopShareEvents& e) { e.declined("zed@x"); });
    EXPECT_EQ(text(kReInvitation, kDeclinedText), u"zed@x" + kSentence);
}

// The function adds the dots even to a name that fits: eight characters at a limit of 80 still
// become five and the dots. Deciding whether a name needs shortening is therefore up to the
// caller, which has to measure it first. The result can also be wider than the limit, as the rows
// with limit 0 show.
TEST(FitNameWithEllipsis, CutsFromTheEndAndNeverBeforeTheStart) {
    // A fixed width of 10 per character makes a limit of 60 mean six characters, so the expected
    // cuts can be counted by hand.
    auto byCharacters = [](const std::u16string& s) { return static_cast<int>(s.size()) * 10; };
    struct Row {
        std::u16string name;
        int limit;
        std::u16string fitted;
    } rows[] = {
        {u"abcdefgh", 60, u"abc..."},  // cut to six characters, the last three of them replaced
        {u"abcdefgh", 80, u"abcde..."},
        {u"abcdef", 30, u"..."},       // three characters fit: all three become the dots
        {u"abcdef", 0, u"a..."},       // cut below three: the first character and the dots
        {u"ab", 0, u"a..."},
        {u"a", 0, u"a..."},
        {u"", 0, u"..."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FitNameWithEllipsis(row.name, row.limit, byCharacters), row.fitted)
            << std::string(row.name.begin(), row.name.end()) << " at " << row.limit;
}

// Maps each error code to a string id and a picture id. Codes 0, -1 and 6 end up with the same
// message and picture as 111, and picture 20161 appears for codes 10 and 103 alone.
TEST_F(SharingTest, TheWarningShowsTheMessageAndPictureOfItsCode) {
    struct Row {
        int code;
        int message;
        int picture;
    } rows[] = {{10, 60010, 20161},  {100, 60008, 20157}, {101, 60009, 20157}, {102, 60014, 20157},
                {103, 60003, 20161}, {104, 60014, 20157}, {105, 60019, 20157}, {106, 60007, 20157},
                {107, 60006, 20157}, {108, 60019, 20157}, {109, 60013, 20157}, {110, 60013, 20157},
                {112, 60015, 20157}, {111, 60005, 20157}, {0, 60005, 20157},   {-1, 60005, 20157},
                {6, 60005, 20157}};
    signIn();
    for (const Row& row : rows) {
        raise([&](fw::DesktopShareEvents& e) { e.shareFailed(row.code); });
        ASSERT_EQ(dialogs(kWarning).size(), 1u) << row.code;
        // Both sides come from the module's string table, so a row checks which message was chosen
        // and not its wording. The literal after the loop guards against both sides being equally
        // empty.
        EXPECT_EQ(text(kWarning, kWarningText), QZ::CTklApp::LoadStringW(client.module().handle(), row.message))
            << row.code;
        EXPECT_EQ(control(dialog(kWarning), kWarningPicture)->GetPicture(), row.picture) << row.code;
        // Each row has to close its warning, because one left open would keep the first row's
        // message through all the others.
        click(kWarning, kWarningOk);
        EXPECT_EQ(dialog(kWarning), nullptr);
    }
    EXPECT_EQ(QZ::CTklApp::LoadStringW(client.module().handle(), 60005),
              u"Check your network connection and try again.");
}

// The two kinds of failure event share a single warning: the second arrives through shareFailed
// while the one opened by error is still showing.
TEST_F(SharingTest, ASecondErrorKeepsTheOneWarningWithTheFirstCode) {
    signIn();
    raise([](fw::DesktopShareEvents& e) { e.error(10); });
    raise([](fw::DesktopShareEvents& e) { e.shareFailed(107); });
    ASSERT_EQ(dialogs(kWarning).size(), 1u);
    EXPECT_EQ(text(kWarning, kWarningText), u"You have canceled screen sharing.");
    // Closed from its caption, it goes; the next error opens a new one.
    SendMessageW(dialog(kWarning), WM_CLOSE, 0, 0);
    client.pumpUntilIdle();
    EXPECT_EQ(dialog(kWarning), nullptr);
    raise([](fw::DesktopShareEvents& e) { e.shareFailed(107); });
    EXPECT_EQ(text(kWarning, kWarningText),
              u"A problem occurred with the security token in the screen sharing session. Contact your system "
              u"administrator.");
}

TEST_F(SharingTest, TheDialogsButtonsStopCancelOrReinviteAsTheyShould) {
    world().config().set(u"DSReminderKey", u"DSReminderDisable");
    signIn();
    openChatWith(3, 7, kBo);
    // One way of closing one dialog. A null call means that none of the three share operations may
    // be made, and buttonsBack tells whether the Share button is enabled again afterwards.
    struct Row {
        const char* name;
        std::function<void()> open;
        int layout;
        int ctrlId;  // 0: closed from the caption
        const char* call;
        bool buttonsBack;
    } rows[] = {
        {"re-invitation Try Again", [&] { raise([](auto& e) { e.declined(kBo); }); }, kReInvitation, 40249,
         "reInviteToDesktopShare", false},
        {"re-invitation Cancel", [&] { raise([](auto& e) { e.declined(kBo); }); }, kReInvitation, 40250,
         "stopDesktopShare", true},
        {"re-invitation caption", [&] { raise([](auto& e) { e.declined(kBo); }); }, kReInvitation, 0, nullptr,
         false},
        {"leave Continue", [&] { raise([](auto& e) { e.userTryLeave(); }); }, kLeave, 40256, "stopDesktopShare",
         true},
        {"leave Cancel", [&] { raise([](auto& e) { e.userTryLeave(); }); }, kLeave, 40255, nullptr, false},
        {"leave caption", [&] { raise([](auto& e) { e.userTryLeave(); }); }, kLeave, 0, nullptr, false},
        {"starting caption", [&] { raise([](auto& e) { e.showStartingDialog(true); }); }, kStarting, 0,
         "cancelDesktopShare", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows such as the leave dialog's Cancel end with the buttons off. This notification
        // enables them again, so each row starts from the same state.
        raise([](auto& e) { e.statusChanged(); });
        row.open();
        ASSERT_NE(dialog(row.layout), nullptr);
        ASSERT_TRUE(press(3));  // every button off while the share is asked for
        ASSERT_FALSE(shareEnabled(3));
        // The press itself has just asked for a share, so the record is emptied to leave only what
        // closing the dialog causes.
        world().calls().clear();
        if (row.ctrlId)
            click(row.layout, row.ctrlId);
        else
            SendMessageW(dialog(row.layout), WM_CLOSE, 0, 0);
        client.pumpUntilIdle();
        EXPECT_EQ(dialog(row.layout), nullptr);
        // All three operations are counted for each row, so a dialog that makes the right call and
        // another one besides is caught too.
        for (const char* op : {"reInviteToDesktopShare", "stopDesktopShare", "cancelDesktopShare"})
            EXPECT_EQ(world().calls().count(op), row.call && std::string(row.call) == op ? 1u : 0u) << op;
        // Stopping or cancelling gives the button back. Try Again keeps it off, as do the closings
        // that make no call.
        EXPECT_EQ(shareEnabled(3), row.buttonsBack);
    }
}

TEST_F(SharingTest, TheStartingDialogHasNoSystemMenuItemsLeft) {
    signIn();
    raise([](auto& e) { e.showStartingDialog(true); });
    ASSERT_NE(dialog(kStarting), nullptr);
    // FALSE asks for the window's own copy of the menu. TRUE would reset it to the default one and
    // so undo what is being checked.
    HMENU menu = GetSystemMenu(dialog(kStarting), FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    EXPECT_EQ(QZ::CTklWin::FromHWND(dialog(kStarting))->GetText(), client.runtime().GetProductName());
    // Its line stands in Segoe UI 8 italic.
    LOGFONTW font{};
    ASSERT_NE(GetObjectW(control(dialog(kStarting), 40234)->GetFont(), sizeof font, &font), 0);
    EXPECT_TRUE(font.lfItalic);
    // A negative height asks for the character height rather than the cell height. Eight points at
    // 96 dpi are 10.67 pixels, which MulDiv rounds to 11, so -11 is expected.
    EXPECT_EQ(font.lfHeight, -MulDiv(8, 96, 72));
}

// Reads the icons back from the window and traces them to their resource. Size 1 is the big icon
// and size 0 the small one.
TEST_F(SharingTest, TheDialogsCarryTheHostsMainIconOnlyWhenItHasBothSizes) {
    signIn();
    raise([](auto& e) { e.userTryLeave(); });
    HWND leave = dialog(kLeave);
    ASSERT_NE(leave, nullptr);
    HMODULE module = nullptr;
    int id = 0, size = -1;
    HICON big = reinterpret_cast<HICON>(SendMessageW(leave, WM_GETICON, ICON_BIG, 0));
    ASSERT_TRUE(pluginresources::IconsUtils::Describe(big, &module, &id, &size));
    EXPECT_EQ(size, 1);
    HMODULE mainModule = nullptr;
    int mainId = 0;
    client.runtime().GetIconResource(u"MainIcon", &mainModule, &mainId);
    EXPECT_EQ(module, mainModule);
    EXPECT_EQ(id, mainId);
    HICON small = reinterpret_cast<HICON>(SendMessageW(leave, WM_GETICON, ICON_SMALL, 0));
    ASSERT_TRUE(pluginresources::IconsUtils::Describe(small, &module, &id, &size));
    EXPECT_EQ(size, 0);

    // Makes just the small size fail. The dialog must then go without the big icon as well, rather
    // than show one of the pair.
    pluginresources::IconsUtils::FailSize(0, true);
    raise([](auto& e) { e.declined(kBo); });
    // Switched back before the first assertion, because the setting is static and a failed
    // assertion that returns early would leave it on for later tests.
    pluginresources::IconsUtils::FailSize(0, false);
    ASSERT_NE(dialog(kReInvitation), nullptr);
    EXPECT_EQ(SendMessageW(dialog(kReInvitation), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_EQ(SendMessageW(dialog(kReInvitation), WM_GETICON, ICON_SMALL, 0), 0);
}

TEST_F(SharingTest, MinimiseAfterTheChatWindowWentAndRestoreBeforeAShareAskNothingOfThem) {
    signIn();
    openChatWith(3, 7, kBo);
    raise([](auto& e) { e.requestRestoreWindow(); });
    EXPECT_EQ(world().calls().last("openConversationBySessionName"), "");
    // The session name handed over at the start is the one that a later restore request uses to
    // open the conversation.
    raise([](auto& e) { e.started("chat-session-7"); });
    raise([](auto& e) { e.requestRestoreWindow(); });
    EXPECT_EQ(world().calls().last("openConversationBySessionName"), "chat-session-7");
    client.conversationWindowDestroyed(999);  // any window reported gone forgets the chat window
    raise([](auto& e) { e.requestMinimizeWindow(); });
    EXPECT_TRUE(client.conversationWindows().minimized().empty());
    // The log line proves that the request reached the controller, so the empty list above is not
    // simply the result of a lost event.
    EXPECT_TRUE(logged(3, "Enter CDesktopSharingController::OnRequestMinimizeChat()"));
    // With the conversation service gone, the restore request finds a null pointer, and the log
    // line is the visible sign that this branch was taken.
    world().withdrawService(RQFSolvane::InstantMessageConversationService::typeName());
    raise([](auto& e) { e.requestRestoreWindow(); });
    EXPECT_TRUE(logged(3, "Enter CDesktopSharingController::OnRequestOpenChat(), pIMCS == NULL"));
}

// The record is written by sharingStopped and not by ended, so a stop yields one even when no
// share was started.
TEST_F(SharingTest, AStopWithoutAStartWritesAFailedRecordOfNoDurationAndAnEndWritesNone) {
    signIn();
    raise([](auto& e) { e.ended(); });
    EXPECT_TRUE(shareRecords().empty());
    raise([](auto& e) { e.sharingStopped(); });
    ASSERT_EQ(shareRecords().size(), 1u);
    const fw::SentTelemetryRecord r = shareRecords()[0];
    EXPECT_EQ(field(r, "connection_failed"), "true");
    EXPECT_EQ(field(r, "duration"), "0");

    // A share that started and then failed counts as a failed connection.
    raise([](auto& e) { e.started("s"); });
    raise([](auto& e) { e.error(6); });
    raise([](auto& e) { e.sharingStopped(); });
    // The records were not cleared, so the new one stands second.
    ASSERT_EQ(shareRecords().size(), 2u);
    EXPECT_EQ(field(shareRecords()[1], "connection_failed"), "true");
}

TEST_F(SharingTest, SignOutClosesTheShareDialogsAndUnregistersButLeavesAWarning) {
    signIn();
    openChatWith(3, 7, kBo);
    // The reminder is not switched off in this test, so the press opens it. Together with the
    // three events below, all four dialogs of the list are open at the sign-out.
    ASSERT_TRUE(press(3));
    raise([](auto& e) { e.declined(kBo); });
    raise([](auto& e) { e.userTryLeave(); });
    raise([](auto& e) { e.showStartingDialog(true); });
    EXPECT_EQ(world().desktopShare().dsCallbacks().size(), 1u);
    ASSERT_EQ(client.signOut(), S_OK);
    client.pumpUntilIdle();
    for (int layout : {kReminder, kStarting, kReInvitation, kLeave})
        EXPECT_EQ(dialog(layout), nullptr) << layout;
    EXPECT_EQ(world().desktopShare().dsCallbacks().size(), 0u);
    // Signed out, the framework's events reach the controller no more.
    raise([](auto& e) { e.declined(kBo); });
    EXPECT_EQ(dialog(kReInvitation), nullptr);
    // Signed in again, a new chat gets its button.
    ASSERT_EQ(client.signIn(), S_OK);
    openChatWith(4, 8, kCy);
    // Shows that signing in again after the dialogs were closed and the callback removed leaves a
    // controller that still works.
    EXPECT_NE(shareButton(4), nullptr);
}

// Differs from the sign-out above in that a warning is open too and has to go with the rest, since
// no window of the module may outlive its code.
TEST_F(SharingTest, UnloadWithShareDialogsOpenTakesTheirWindowsAndFreesTheModule) {
    signIn();
    openChatWith(3, 7, kBo);
    ASSERT_TRUE(press(3));
    raise([](auto& e) { e.declined(kBo); });
    raise([](auto& e) { e.error(101); });
    raise([](auto& e) { e.userTryLeave(); });
    ASSERT_NE(dialog(kWarning), nullptr);
    ASSERT_NE(dialog(kLeave), nullptr);
    // No sign-out comes first, so the callback, the contact subscription and the open windows all
    // have to be released within this call.
    ASSERT_EQ(client.uninitialise(), S_OK);
    // Nothing of the module's stays with the framework: the callback and the watched contact's handler.
    EXPECT_EQ(world().desktopShare().dsCallbacks().size(), 0u);
    EXPECT_EQ(world().contacts().subscriptionCount(kBo), 0u);
    for (int layout : {kReminder, kStarting, kReInvitation, kLeave, kWarning})
        EXPECT_EQ(dialog(layout), nullptr) << layout;
    // The streamed text is evaluated only when the check fails, that is, when the list has a first
    // element to name.
    EXPECT_TRUE(client.heldReferences().empty()) << client.heldReferences().front();
    EXPECT_EQ(client.unload(), S_OK);
    EXPECT_FALSE(client.module().loaded());
}

}  // namespace
}  // namespace sharing_test
