// The framework's desktop-share events: which dialogs each opens and closes, the buttons it re-evaluates, the chat
// window requests, the telemetry record and the usage count.
#include <set>

#include "sharing_fixture.h"

namespace sharing_test {
namespace {

// The window id the fixture's openChat gives toolbar 3: toolbar id times 100. openEverything uses
// toolbar 3, so the RequestMinimize row expects 300.
constexpr LONG kChatWindow = 300;

// The last enable state sent to the toolbar after the event. Untouched means no SetButtonEnabled
// call was made at all, which differs from a repeated call with the same state.
enum class Buttons { Untouched, Enabled, Disabled };

// One row of the table. Rows are filled by position, so a new field belongs at the end with a
// default; a row that stops early, such as Accepted, expects the defaults for the rest.
struct EventCase {
    const char* name;
    std::function<void(fw::DesktopShareEvents&)> raise;
    // Layouts still open afterwards, of the four that were (reminder, starting, re-invitation, leave).
    std::set<int> open;
    Buttons buttons = Buttons::Untouched;
    // Empty skips the log check; it doesn't claim that nothing was logged.
    std::string logLine;
    int warningMessage = 0;  // string id of the warning dialog's text, 0 for none
    // This and the counts below are totals for the whole test, not differences, so the setup must
    // add nothing to them.
    size_t records = 0;
    std::vector<LONG> minimized = {};
    size_t restores = 0;
    size_t usageCounts = 0;
};

// Both the set openEverything must bring up and the set the test looks through afterwards. The
// warning dialog is left out because it is checked by its own count.
const std::set<int> kAll = {kReminder, kStarting, kReInvitation, kLeave};

// The number passed to an event can change the outcome: error(101) expects warning text 60009,
// while error(6) expects the same log line and closed dialogs but no warning. shareFailed(6) does
// expect one, 60005.
const EventCase kEventCases[] = {
    {"Started", [](auto& e) { e.started("session-1"); }, {kReminder, kReInvitation, kLeave}, Buttons::Disabled,
     "Enter CDesktopSharingController::OnSessionStarted()", 0, 0, {}, 0, 1},
    {"Ended", [](auto& e) { e.ended(); }, {}, Buttons::Enabled, "Enter CDesktopSharingController::OnSessionEnded()"},
    {"Error", [](auto& e) { e.error(101); }, {}, Buttons::Enabled, "Enter CDesktopSharingController::OnSessionFailed()",
     60009},
    {"ErrorSix", [](auto& e) { e.error(6); }, {}, Buttons::Enabled,
     "Enter CDesktopSharingController::OnSessionFailed()"},
    {"InvitationReceived", [](auto& e) { e.invitationReceived(kDee); }, kAll, Buttons::Untouched,
     "Enter CDesktopSharingController::OnRecvSessionInvitation()"},
    {"UserJoined", [](auto& e) { e.userJoined(); }, kAll, Buttons::Untouched,
     "Enter CDesktopSharingController::OnUserJoined()"},
    {"UserTryLeaveWhileOpen", [](auto& e) { e.userTryLeave(); }, kAll, Buttons::Untouched,
     "Enter CDesktopSharingController::OnUserTryLeave()"},
    // An event that leaves the reminder open re-evaluates the buttons, and the reminder keeps them off.
    {"StartingDialogHidden", [](auto& e) { e.showStartingDialog(false); }, {kReminder, kReInvitation, kLeave},
     Buttons::Disabled, "Enter CDesktopSharingController::OnStartingDialogShow()"},
    {"StartingDialogShownWhileOpen", [](auto& e) { e.showStartingDialog(true); }, kAll, Buttons::Disabled,
     "Enter CDesktopSharingController::OnStartingDialogShow()"},
    {"RequestMinimize", [](auto& e) { e.requestMinimizeWindow(); }, kAll, Buttons::Untouched,
     "Enter CDesktopSharingController::OnRequestMinimizeChat()", 0, 0, {kChatWindow}},
    {"RequestRestore", [](auto& e) { e.requestRestoreWindow(); }, kAll, Buttons::Untouched,
     "Enter CDesktopSharingController::OnRequestOpenChat()", 0, 0, {}, 1},
    {"StatusChanged", [](auto& e) { e.statusChanged(); }, kAll, Buttons::Disabled, ""},
    {"SharingStopped", [](auto& e) { e.sharingStopped(); }, {}, Buttons::Enabled,
     "Enter CDesktopSharingController::OnSessionStopped()", 0, 1},
    {"CleanUp", [](auto& e) { e.cleanUp(); }, {}, Buttons::Untouched, "Enter CDesktopSharingController::OnCleanUp()"},
    {"CleanSession", [](auto& e) { e.cleanSession(kDee); }, {}, Buttons::Enabled,
     "Enter CDesktopSharingController::OnCleanSession()"},
    {"ShareFailedSix", [](auto& e) { e.shareFailed(6); }, {}, Buttons::Enabled, "", 60005},
    {"PresenceChanged", [](auto& e) { e.presenceChanged(); }, kAll, Buttons::Disabled,
     "Enter CDesktopSharingController::OnPreseceChange()"},
    {"Accepted", [](auto& e) { e.accepted("x"); }, kAll},
    {"InvitationCanceled", [](auto& e) { e.invitationCanceled("x"); }, kAll},
    {"UserLeft", [](auto& e) { e.userLeft(); }, kAll},
    {"RemoteControlChanged", [](auto& e) { e.remoteControlChanged(); }, kAll},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in EventCase's namespace.
// Failures then show the row's name instead of a dump of its bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter to SharingTest, which already derives from GoogleTest's Test;
// TestWithParam would bring in that base a second time.
class ShareEvent : public SharingTest, public ::testing::WithParamInterface<EventCase> {
protected:
    // A chat with its window; the reminder, the re-invitation, the leave and the starting dialog open, the buttons
    // kept off by the reminder through the starting dialog's notification.
    void openEverything() {
        signIn();
        openChatWith(3, 7, kBo);
        ASSERT_TRUE(press(3));
        raise([](fw::DesktopShareEvents& e) { e.declined(kBo); });
        raise([](fw::DesktopShareEvents& e) { e.userTryLeave(); });
        // Raised last, with the reminder already open, so that the notification re-evaluates the
        // Share button and turns it off.
        raise([](fw::DesktopShareEvents& e) { e.showStartingDialog(true); });
        for (int layout : kAll)
            ASSERT_NE(dialog(layout), nullptr) << layout;
        // The common starting point: Share is off. A row expecting Enabled therefore sees a real
        // change, while one expecting Disabled can only be told from Untouched by the recorded
        // calls.
        ASSERT_FALSE(shareEnabled(3));
    }
};

TEST_P(ShareEvent, OpensClosesAndReportsAsItShould) {
    const EventCase& c = GetParam();
    openEverything();
    // The setup makes toolbar calls of its own; remembering their number lets the check below skip
    // them.
    const size_t callsBefore = client.toolbar().calls().size();

    raise(c.raise);

    // Comparing whole sets catches both a dialog that should have closed and one that closed
    // wrongly.
    std::set<int> open;
    for (int layout : kAll)
        if (dialog(layout))
            open.insert(layout);
    EXPECT_EQ(open, c.open);

    std::vector<host::ToolbarCall> calls(client.toolbar().calls().begin() + static_cast<long>(callsBefore),
                                         client.toolbar().calls().end());
    // Later calls overwrite earlier ones, so an event that switches the button off and on again
    // counts as Enabled.
    Buttons buttons = Buttons::Untouched;
    for (const host::ToolbarCall& call : calls)
        if (call.operation == "SetButtonEnabled")
            buttons = call.enabled ? Buttons::Enabled : Buttons::Disabled;
    EXPECT_EQ(buttons, c.buttons);

    if (!c.logLine.empty()) {
        EXPECT_TRUE(logged(3, c.logLine));
    }

    // Checked for every row, so an unexpected warning fails the rows with 0 too.
    ASSERT_EQ(dialogs(kWarning).size(), c.warningMessage ? 1u : 0u);
    if (c.warningMessage) {
        // The expected text is loaded from the module's own strings by id, so rewording a message
        // doesn't break the row.
        EXPECT_EQ(text(kWarning, 50249), QZ::CTklApp::LoadStringW(client.module().handle(), c.warningMessage));
    }
    EXPECT_EQ(shareRecords().size(), c.records);
    EXPECT_EQ(client.conversationWindows().minimized(), c.minimized);
    EXPECT_EQ(world().calls().count("openConversationBySessionName"), c.restores);
    EXPECT_EQ(client.runtime().usageCounts().size(), c.usageCounts);
}

// The row's name becomes the last part of the test's name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ShareEvent, ::testing::ValuesIn(kEventCases),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

}  // namespace
}  // namespace sharing_test

namespace sharing_test {
namespace {

// Closed toasts stay in the host's list with a flag, so the list's size alone would count too
// many.
size_t OpenToasts(host::Client& client) {
    size_t open = 0;
    for (const host::Toast& t : client.notifications().toasts())
        if (!t.closed)
            ++open;
    return open;
}

TEST_F(SharingTest, AnInvitationShowsOneToastPerPeerWhoseJoinAcceptsAndACleanSessionClosesIt) {
    signIn();
    openChatWith(3, 7, kBo);
    raise([](fw::DesktopShareEvents& e) { e.invitationReceived(kDee); });
    raise([](fw::DesktopShareEvents& e) { e.invitationReceived(kDee); });
    raise([](fw::DesktopShareEvents& e) { e.invitationReceived(kCy); });
    // Three invitations, two of them from the same peer, leave two toasts.
    ASSERT_EQ(OpenToasts(client), 2u);
    const LONG deeToast = client.notifications().toasts()[0].id;

    // Ending one peer's session takes only that peer's toast away, 2 to 1, and leaves Share
    // enabled.
    raise([](fw::DesktopShareEvents& e) { e.cleanSession(kCy); });
    EXPECT_EQ(OpenToasts(client), 1u);
    EXPECT_TRUE(shareEnabled(3));

    ASSERT_TRUE(client.notifications().click(deeToast, 1));  // Join
    client.pumpUntilIdle();
    EXPECT_EQ(world().calls().last("acceptDSInvitation"), kDee);
    EXPECT_FALSE(shareEnabled(3));
    raise([](fw::DesktopShareEvents& e) { e.started("viewer-session"); });
    raise([](fw::DesktopShareEvents& e) { e.sharingStopped(); });
    ASSERT_EQ(shareRecords().size(), 1u);
    EXPECT_EQ(field(shareRecords()[0], "role"), "viewer");
    EXPECT_EQ(field(shareRecords()[0], "initiation_point"), "");
    EXPECT_TRUE(shareEnabled(3));
}

}  // namespace
}  // namespace sharing_test

namespace sharing_test {
namespace {

TEST_F(SharingTest, EventsFromAFrameworkWorkerOpenAndCloseTheDialogsOnTheUserInterfaceThread) {
    signIn();
    openChatWith(3, 7, kBo);
    // Switched only after sign-in and the chat's opening, so those still run with the default
    // delivery.
    world().dispatcher().setDeliveryThread(fw::DeliveryThread::Worker);
    // One raise for all three events: the queue is pumped only after the last, so their order has
    // to survive the change of thread.
    raise([](fw::DesktopShareEvents& e) {
        e.showStartingDialog(true);
        e.error(101);
        e.declined(kBo);
    });
    ASSERT_NE(dialog(kReInvitation), nullptr);
    ASSERT_NE(dialog(kWarning), nullptr);
    EXPECT_EQ(dialog(kStarting), nullptr);  // the error closed it again, in order
    for (HWND hwnd : {dialog(kReInvitation), dialog(kWarning)})
        EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    // The watched contact's change comes from the worker too.
    raise([](fw::DesktopShareEvents& e) { e.started("s"); });
    // Share must be off first, or the contact's change could not be seen to turn it on.
    EXPECT_FALSE(shareEnabled(3));
    world().contacts().fireChange(kBo);
    client.pumpUntilIdle();
    EXPECT_TRUE(shareEnabled(3));
    raise([](fw::DesktopShareEvents& e) { e.cleanUp(); });
    EXPECT_EQ(dialog(kReInvitation), nullptr);
}

}  // namespace
}  // namespace sharing_test
