// Pressing Meet Now: an instant meeting with the chat's participants, the group chat's personal room started or
// joined, or the account dialog when there is no usable host account.
#include <functional>

#include "instant_fixture.h"

#include "KelvoSelectionContext.h"
#include "tkl/TklWindow.h"

using fw::ConversationKind;
using instant_test::InstantMeetingTest;

namespace {

std::string telemetryValue(const fw::SentTelemetryRecord& record, const std::string& key) {
    for (const fw::TelemetryField& f : record.fields)
        if (f.key == key)
            return f.value;
    return "<none>";
}

}  // namespace

TEST_F(InstantMeetingTest, MeetNowInAChatInvitesItsParticipantsAndRefreshesTheButtons) {
    signedIn();
    chat(3, {.id = 7, .participants = {"bo@x", "cy@x", "bo@x"}});
    const size_t enabledCalls = toolbarCalls("SetButtonEnabled");
    ASSERT_TRUE(press(3));
    EXPECT_EQ(world().calls().last("startInstantMeeting"), ", bo@x;cy@x;bo@x");
    EXPECT_EQ(world().calls().count("startOrJoin"), 0u);
    // The request went out: every button was evaluated again.
    EXPECT_GT(toolbarCalls("SetButtonEnabled"), enabledCalls);

    // The meeting's type is "instant" and is written with the meeting at its end.
    events().meetingStarted("key-1", "session-1", true);
    events().meetingEnded("key-1", "session-1", false);
    client.pumpUntilIdle();
    ASSERT_EQ(world().telemetry().sent().size(), 1u);
    EXPECT_EQ(world().telemetry().sent()[0].eventName, "meeting");
    EXPECT_EQ(telemetryValue(world().telemetry().sent()[0], "meeting_type"), "instant");
}

TEST_F(InstantMeetingTest, ARefusedRequestLeavesTheButtonsAlone) {
    world().answers().set("MeetingSessionService::startInstantMeeting", 0);
    signedIn();
    chat(3, {.id = 7, .participants = {"bo@x"}});
    const size_t calls = client.toolbar().calls().size();
    ASSERT_TRUE(press(3));
    EXPECT_EQ(world().calls().count("startInstantMeeting"), 1u);
    EXPECT_EQ(client.toolbar().calls().size(), calls);
}

TEST_F(InstantMeetingTest, AGroupChatsRoomIsStartedOrJoinedThroughTheConversation) {
    const struct {
        int state;
        const char16_t* text;
    } cases[] = {{1, u"Meet Now"}, {2, u"Join in Meravo"}};
    int id = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        if (id == 20)
            signedIn();
        world().calls().clear();
        chat(id, {.id = id, .kind = ConversationKind::Group, .participants = {"bo@x", "cy@x"},
                  .personalRoomState = c.state});
        ASSERT_NE(meetNow(id), nullptr);
        EXPECT_EQ(meetNow(id)->text, c.text);
        ASSERT_TRUE(press(id));
        EXPECT_EQ(world().calls().last("PersonalRoomMeeting::startOrJoin"), std::to_string(id) + ", true");
        EXPECT_EQ(world().calls().count("startInstantMeeting"), 0u);
        ++id;
    }
}

TEST_F(InstantMeetingTest, ARoomMeetingIsCountedAsPersonalRoomTelemetry) {
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 1});
    ASSERT_TRUE(press(3));
    events().meetingStarted("key-1", "session-1", true);
    events().meetingEnded("key-1", "session-1", false);
    client.pumpUntilIdle();
    ASSERT_EQ(world().telemetry().sent().size(), 1u);
    EXPECT_EQ(telemetryValue(world().telemetry().sent()[0], "meeting_type"), "tqr");
}

TEST_F(InstantMeetingTest, ARunningRoomThatMayNotBeJoinedHereEscalatesToAnInstantMeeting) {
    world().config().set(u"ConfMediaType", u"BridgeOnly");
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .participants = {"bo@x", "cy@x"}, .personalRoomState = 2});
    EXPECT_EQ(meetNow(3)->text, u"Meet Now");
    ASSERT_TRUE(press(3));
    EXPECT_EQ(world().calls().count("startOrJoin"), 0u);
    EXPECT_EQ(world().calls().last("startInstantMeeting"), ", bo@x;cy@x");
}

TEST_F(InstantMeetingTest, ARoomWhoseConversationWentFallsBackToAnInstantMeeting) {
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .participants = {"bo@x"}, .personalRoomState = 1});
    // The conversation service forgets the conversation while its toolbar is still shown: not a group chat
    // any more, so the command asks for an instant meeting.
    world().conversations().remove(8);
    client.pumpUntilIdle();
    ASSERT_TRUE(press(3));
    EXPECT_EQ(world().calls().count("startOrJoin"), 0u);
    EXPECT_EQ(world().calls().last("startInstantMeeting"), ", bo@x");
}

TEST_F(InstantMeetingTest, ItemsWithoutAnAddressAreSkippedAndTheMeetingIsStillRequested) {
    signedIn();
    world().conversations().add({.id = 7});
    auto context = host::chatContext(7, {"bo@x"});
    context->items.insert(context->items.begin(), new KelvoSelectionContextItem());
    client.toolbarCreated(3, host::kChatToolbarName, context);
    ASSERT_TRUE(press(3));
    EXPECT_EQ(world().calls().last("startInstantMeeting"), ", bo@x");
    EXPECT_TRUE(loggedContaining("GetInvitedUser:Warning---The JID from Vcard is NULL !!!"));

    auto empty = host::chatContext(7, {});
    empty->items.push_back(new KelvoSelectionContextItem());
    client.toolbarUpdated(3, empty);
    ASSERT_TRUE(press(3));
    EXPECT_EQ(world().calls().count("startInstantMeeting"), 2u);
    EXPECT_EQ(world().calls().last("startInstantMeeting"), ", ");
}

// Signed in without a usable host account, with a one-to-one chat: Meet Now runs the account dialog instead, and
// the step runs once the dialog's loop is idle.
class MeetNowWithoutAccount : public InstantMeetingTest {
protected:
    // Answers whether the dialog showed when the step ran.
    bool pressWithTheDialogUp(const std::function<void()>& step) {
        world().meetingAccountUsable(false);
        signedIn();
        chat(3, {.id = 7, .participants = {"bo@x"}});
        bool shown = false;
        W32ScriptModalIdle([&] {
            QZ::CTklWin* account = dialog(31014);
            shown = account && account->IsWindowVisible();
            step();
        });
        EXPECT_TRUE(press(3));
        EXPECT_EQ(win32::PendingModalScripts(), 0u);
        return shown;
    }
};

TEST_F(MeetNowWithoutAccount, TheAccountDialogOpensInstead) {
    EXPECT_TRUE(pressWithTheDialogUp([this] {
        if (QZ::CTklWin* account = dialog(31014))
            QZ::CTklWindowHelper::EndDialog(account->GetHWND(), IDCANCEL);
    }));
    EXPECT_EQ(world().calls().count("startInstantMeeting"), 0u);
}

// The host unloads the plug-in from inside the account dialog's own loop: the loop ends with its window, the
// dialog goes after it, and the module can be freed.
TEST_F(MeetNowWithoutAccount, UnloadFromInsideTheDialogsLoopEndsItAndFreesNothingUnderIt) {
    EXPECT_TRUE(pressWithTheDialogUp([this] {
        ASSERT_EQ(client.toolbarDestroyed(3), S_OK);
        ASSERT_EQ(client.signOut(), S_OK);
        ASSERT_EQ(client.stop(), S_OK);
        ASSERT_EQ(client.uninitialise(), S_OK);
    }));
    EXPECT_TRUE(dialogs(31014).empty());
    EXPECT_EQ(world().calls().count("startInstantMeeting"), 0u);
    EXPECT_EQ(client.unload(), S_OK);
    EXPECT_FALSE(client.module().loaded());
}

TEST_F(InstantMeetingTest, TheContactCardStartsAnInstantMeetingWithTheContact) {
    signedIn();
    client.toolbarCreated(4, host::kContactCardToolbarName, host::chatContext(-1, {"bo@x"}));
    client.toolbarUpdated(4, host::chatContext(-1, {"bo@x"}));
    ASSERT_TRUE(press(4));
    EXPECT_EQ(world().calls().last("startInstantMeeting"), ", bo@x");
}
