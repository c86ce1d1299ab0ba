#include "MeetNowSteps.h"

#include <cstdio>

#include "SharingSteps.h"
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
constexpr LONG kGroupToolbar = 511;
constexpr LONG kRoomToolbar = 512;

struct DialogName {
    int layout;
    const char* name;
};
const DialogName kDialogs[] = {{50155, "Meet Now wait"}, {50171, "Meet Now re-invitation"}, {50181, "Meet Now warning"}};

// The framework calls a Meet Now step is about.
const char* const kCalls[] = {"startInstantMeeting", "reInviteToMeeting", "startOrJoin", "getLastError"};

}  // namespace

void MeetNowSteps::raise(const char* what, const std::function<void(fw::MeetingEvents&)>& event) {
    std::printf("   the framework reports: %s\n", what);
    fw::MeetingEvents events(world());
    event(events);
    m_client.pumpUntilIdle();
}

bool MeetNowSteps::click(int layoutId, int ctrlId, const char* what) {
    return clickDialogControl(m_client, layoutId, ctrlId, what);
}

void MeetNowSteps::press(long toolbarId) {
    for (const host::ToolbarButton& b : m_client.toolbar().buttonsOf(toolbarId))
        if (b.buttonName == u"AddMeetingButton" && m_client.pressToolbarButton(toolbarId, b.pluginId)) {
            m_client.pumpUntilIdle();
            return;
        }
    std::printf("   the chat shows no Meet Now button the user could press\n");
}

bool MeetNowSteps::run(const std::string& step) {
    static const std::set<std::string> kSteps = {"groupchat", "meetnow",    "meetdecline", "meetingerror",
                                                 "meetingend", "meetinvite", "room"};
    if (!kSteps.count(step))
        return false;
    // Only what this step brings is reported.
    m_callsShown = world().calls().all().size();
    m_usageShown = m_client.runtime().usageCounts().size();
    m_recordsShown = world().telemetry().sent().size();
    if (step == "groupchat") {
        world().conversations().add({.id = kGroupConversation, .kind = fw::ConversationKind::Group,
                                     .participants = {kAnna, kOmar}});
        m_client.toolbarCreated(kGroupToolbar, host::kChatToolbarName,
                                host::chatContext(kGroupConversation, {kAnna, kOmar}));
    } else if (step == "meetnow") {
        press(kGroupToolbar);
        raise("the meeting is being started", [](auto& e) { e.showMeetingWaitDialog(); });
        printDialogs();
        raise("the meeting has started", [](auto& e) {
            e.hideMeetingWaitDialog();
            e.meetingStarted("meet-now-1", "session-2001", true);
        });
    } else if (step == "meetdecline") {
        raise("an invitee declined", [](auto& e) { e.meetingDeclined("session-2001", kOmar); });
        printDialogs();
        click(50171, 50180, "Try Again in the re-invitation dialog");
        raise("the invitee declined again", [](auto& e) { e.meetingDeclined("session-2001", kOmar); });
    } else if (step == "meetingerror") {
        world().answers().set("MeetingSessionService::getLastError", 10005);
        raise("the meeting service has an error to show (10005)", [](auto& e) {
            e.meetingError("session-2001", 10005);
            e.showMeetingErrorDialog(10005);
        });
        printDialogs();
        click(50181, 50190, "OK in the warning");
    } else if (step == "meetingend") {
        raise("the meeting has ended", [](auto& e) { e.meetingEnded("meet-now-1", "session-2001", true); });
    } else if (step == "meetinvite") {
        raise("a colleague invites the user to a Meet Now meeting",
              [](auto& e) { e.meetingInvitationReceived("session-3001", kAnna); });
    } else if (step == "room") {
        world().conversations().add({.id = kRoomConversation, .kind = fw::ConversationKind::PersistentChat,
                                     .participants = {kAnna, kOmar}, .personalRoomState = 1});
        m_client.toolbarCreated(kRoomToolbar, host::kPersistentChatToolbarName,
                                host::chatContext(kRoomConversation, {kAnna, kOmar}));
        m_client.pumpUntilIdle();
        printToolbarButtons(m_client);
        std::printf("   the framework reports: the room's personal-room meeting is running\n");
        world().conversations().setPersonalRoomState(kRoomConversation, 2);
        m_client.pumpUntilIdle();
        press(kRoomToolbar);
    }
    m_client.pumpUntilIdle();
    return true;
}

void MeetNowSteps::printDialogs() {
    for (const DialogName& d : kDialogs) {
        HWND dialog = findDialog(d.layout);
        if (!dialog)
            continue;
        QZ::CTklWin* win = QZ::CTklWin::FromHWND(dialog);
        std::string controls;
        describeControls(win, controls);
        std::printf("   dialog on screen: %s (%d) \"%s\"%s\n", d.name, d.layout,
                    win32::Utf16ToUtf8(win->GetText()).c_str(), controls.c_str());
        if (m_pictured.insert(dialog).second) {
            const std::string shot = shots().take(dialog, std::string("dialog-") + std::to_string(d.layout));
            if (!shot.empty())
                std::printf("   picture of the dialog: %s\n", shot.c_str());
        }
    }
}

void MeetNowSteps::printCalls() {
    const std::vector<fw::Call> calls = world().calls().all();
    for (; m_callsShown < calls.size(); ++m_callsShown) {
        const fw::Call& c = calls[m_callsShown];
        for (const char* name : kCalls) {
            if (c.operation != name)
                continue;
            std::string args;
            for (const std::string& a : c.args)
                args += (args.empty() ? "" : ", ") + ("\"" + a + "\"");
            std::printf("   framework call: %s::%s(%s)\n", c.service.c_str(), c.operation.c_str(), args.c_str());
        }
    }
}

void MeetNowSteps::report() {
    printToolbarButtons(m_client);
    printDialogs();
    printCalls();
    printUsageAndTelemetry(m_client, m_usageShown, m_recordsShown);
}

}  // namespace demo
