/*
 * Plays the Meet Now steps of the demo against the client and its framework world. run() acts as
 * the user on toolbar and dialogs, raises the events by which the framework would answer, and
 * records through check() what did not follow. The steps build on each other: groupchat makes the
 * toolbar that meetnow presses, and the decline, error and end steps name the session that meetnow
 * started, while room stands on its own. report() then prints what the step changed, using the
 * helpers shared with the sharing steps.
 */
#include "MeetNowSteps.h"

#include <cstdio>

#include "SharingSteps.h"
#include "Output.h"
#include "Shots.h"
#include "host/SelectionContexts.h"
#include "tkl/TklWindow.h"
#include "win32/utf.h"

namespace demo {

namespace {

const std::string kAnna = "chen.wei@corp.example";
const std::string kOmar = "dara.okafor@corp.example";
constexpr int kGroupConversation = 2001;
constexpr int kRoomConversation = 2002;
// Toolbar ids must differ from each other and from the 501 of the sharing steps, because
// printToolbarButtons() remembers the last printed line by id.
constexpr LONG kGroupToolbar = 511;
constexpr LONG kRoomToolbar = 512;

struct DialogName {
    int layout;
    const char* name;
};
// printDialogs() looks for these layouts only, in this order; run() uses the same numbers when it
// checks and clicks.
const DialogName kDialogs[] = {{50155, "Meet Now wait"}, {50171, "Meet Now re-invitation"}, {50181, "Meet Now warning"}};

}  // namespace

// The callback may raise several events on the one object; the loop runs once after them all, so a
// caller can check the result as soon as this returns.
void MeetNowSteps::raise(const char* what, const std::function<void(fw::MeetingEvents&)>& event) {
    std::printf("   the framework reports: %s\n", what);
    fw::MeetingEvents events(world());
    event(events);
    m_client.pumpUntilIdle();
}

bool MeetNowSteps::click(int layoutId, int ctrlId, const char* what) {
    return clickDialogControl(m_client, layoutId, ctrlId, what);
}

// A button counts only when the client accepts the press, so a refused one is passed over and the
// search goes on; the failure is recorded when none was accepted.
void MeetNowSteps::press(long toolbarId) {
    for (const host::ToolbarButton& b : m_client.toolbar().buttonsOf(toolbarId))
        if (b.buttonName == u"AddMeetingButton" && m_client.pressToolbarButton(toolbarId, b.pluginId)) {
            m_client.pumpUntilIdle();
            return;
        }
    fail("the chat shows no Meet Now button the user could press");
}

// The result tells only whether the name is known: a step whose checks fail still answers true,
// and the failure waits in takeFailure().
bool MeetNowSteps::run(const std::string& step) {
    static const std::set<std::string> kSteps = {"groupchat", "meetnow",    "meetdecline", "meetingerror",
                                                 "meetingend", "meetinvite", "room"};
    // Leaves before the counters below are touched, so a name meant for other steps does not
    // disturb them.
    if (!kSteps.count(step))
        return false;
    // Only what this step brings is reported.
    m_usageShown = m_client.runtime().usageCounts().size();
    // Both counters are positions in growing lists: with 7 records sent so far, report() starts
    // printing at the eighth.
    m_recordsShown = world().telemetry().sent().size();
    if (step == "groupchat") {
        // The conversation is added first because the toolbar's context refers to it by id.
        world().conversations().add({.id = kGroupConversation, .kind = fw::ConversationKind::Group,
                                     .participants = {kAnna, kOmar}});
        m_client.toolbarCreated(kGroupToolbar, host::kChatToolbarName,
                                host::chatContext(kGroupConversation, {kAnna, kOmar}));
        bool meetNow = false;
        for (const host::ToolbarButton& b : m_client.toolbar().buttonsOf(kGroupToolbar))
            meetNow = meetNow || (b.buttonName == u"AddMeetingButton" && b.enabled);
        check(meetNow, "the group chat's toolbar shows no Meet Now button");
    } else if (step == "meetnow") {
        // The call log keeps earlier calls, so only growth proves anything: after one earlier
        // start the count is 1 and the press must make it 2.
        const size_t starts = world().calls().count("startInstantMeeting");
        press(kGroupToolbar);
        check(world().calls().count("startInstantMeeting") > starts, "the framework was not asked for a meeting");
        raise("the meeting is being started", [](auto& e) { e.showMeetingWaitDialog(); });
        check(findDialog(50155) != nullptr, "no wait dialog came on screen");
        // Printed here because the next events hide the wait dialog before report() gets to run.
        printDialogs();
        // The ids given here are the ones that meetdecline, meetingerror and meetingend pass
        // again, so they must be changed together.
        raise("the meeting has started", [](auto& e) {
            e.hideMeetingWaitDialog();
            e.meetingStarted("meet-now-1", "session-2001", true);
        });
    } else if (step == "meetdecline") {
        raise("an invitee declined", [](auto& e) { e.meetingDeclined("session-2001", kOmar); });
        check(findDialog(50171) != nullptr, "no re-invitation dialog came on screen");
        printDialogs();
        const size_t invites = world().calls().count("reInviteToMeeting");
        click(50171, 50180, "Try Again in the re-invitation dialog");
        check(world().calls().count("reInviteToMeeting") > invites, "Try Again invited nobody");
        // This second decline is not answered here; meetingend later checks that no re-invitation
        // dialog is left.
        raise("the invitee declined again", [](auto& e) { e.meetingDeclined("session-2001", kOmar); });
    } else if (step == "meetingerror") {
        // The answer is set before the events are raised, so code that asks for the last error
        // while handling them gets the same 10005.
        world().answers().set("MeetingSessionService::getLastError", 10005);
        raise("the meeting service has an error to show (10005)", [](auto& e) {
            e.meetingError("session-2001", 10005);
            e.showMeetingErrorDialog(10005);
        });
        check(findDialog(50181) != nullptr, "no warning came on screen");
        printDialogs();
        click(50181, 50190, "OK in the warning");
    } else if (step == "meetingend") {
        raise("the meeting has ended", [](auto& e) { e.meetingEnded("meet-now-1", "session-2001", true); });
        check(findDialog(50171) == nullptr, "the re-invitation dialog of the ended meeting stays open");
    } else if (step == "meetinvite") {
        // The invitation's session is named after the colleague who invites.
        const size_t toasts = m_client.notifications().toasts().size();
        raise("a colleague invites the user to a Meet Now meeting",
              [](auto& e) { e.meetingInvitationReceived(kAnna); });
        check(m_client.notifications().toasts().size() > toasts, "no invitation toast reached the host");
    } else if (step == "room") {
        world().conversations().add({.id = kRoomConversation, .kind = fw::ConversationKind::PersistentChat,
                                     .participants = {kAnna, kOmar}, .personalRoomState = 1});
        m_client.toolbarCreated(kRoomToolbar, host::kPersistentChatToolbarName,
                                host::chatContext(kRoomConversation, {kAnna, kOmar}));
        m_client.pumpUntilIdle();
        // Printed before the room's state changes from 1 to 2; report() prints the toolbar again
        // only if its line has become different by then.
        printToolbarButtons(m_client);
        std::printf("   the framework reports: the room's personal-room meeting is running\n");
        world().conversations().setPersonalRoomState(kRoomConversation, 2);
        m_client.pumpUntilIdle();
        const size_t joins = world().calls().count("startOrJoin");
        press(kRoomToolbar);
        check(world().calls().count("startOrJoin") > joins, "the room was not asked to start or join");
    }
    // groupchat does not run the loop itself, so its pending work is done here, before report().
    m_client.pumpUntilIdle();
    return true;
}

void MeetNowSteps::printDialogs() {
    for (const DialogName& d : kDialogs)
        if (HWND dialog = findDialog(d.layout))
            printDialog(dialog, d.name, d.layout);
}

// Repeating the toolbars and dialogs costs nothing, since their helpers skip what is unchanged
// since last printed.
void MeetNowSteps::report() {
    printToolbarButtons(m_client);
    printDialogs();
    printUsageAndTelemetry(m_client, m_usageShown, m_recordsShown);
}

}  // namespace demo
