// The subscriptions the Meet Now controller keeps on group chats' personal rooms: one per conversation, renewed
// when the framework drops one or the conversation goes, and given up at sign-out.
#include "instant_fixture.h"

using fw::ConversationKind;
using instant_test::InstantMeetingTest;

// Toolbars 3 and 4 both show conversation 8, so the count of 1 proves that subscriptions are kept
// per conversation and not per toolbar.
TEST_F(InstantMeetingTest, AGroupChatHoldsOneRoomSubscriptionHoweverOftenItIsEvaluated) {
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .participants = {"bo@x"}, .personalRoomState = 1});
    chat(4, {.id = 8, .kind = ConversationKind::Group, .participants = {"bo@x"}, .personalRoomState = 1});
    // Each round announces a capability change and drains the queue, so a subscription added per
    // evaluation would push the count above 1.
    for (int i = 0; i < 3; ++i) {
        world().conversations().capabilitiesChanged();
        client.pumpUntilIdle();
    }
    // The press succeeds only if toolbar 3 shows a Meet Now button, so the count below is read
    // from a controller that is really serving this chat.
    ASSERT_TRUE(press(3));
    EXPECT_EQ(world().conversations().personalRoomSubscriptions(8), 1u);
    // One-to-one chats are not followed.
    chat(5, {.id = 7, .participants = {"cy@x"}, .personalRoomState = 2});
    EXPECT_EQ(world().conversations().personalRoomSubscriptions(7), 0u);
}

TEST_F(InstantMeetingTest, AConversationReportedRemovedIsSubscribedAgainAtItsNextEvaluation) {
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 1});
    ASSERT_EQ(world().conversations().personalRoomSubscriptions(8), 1u);
    // The same id and state are kept for adding the conversation back once it has been removed.
    const fw::ConversationInfo info{.id = 8, .kind = ConversationKind::Group, .personalRoomState = 1};
    world().conversations().remove(8);
    client.pumpUntilIdle();
    EXPECT_TRUE(loggedContaining("CInstantMeetingController::removeCapabilityNotifier = remove obj"));

    // The conversation comes back (a new object under the same identity): a new subscription follows it.
    world().conversations().add(info);
    // The toolbar update for conversation 8 gives the controller an occasion to evaluate it again.
    client.toolbarUpdated(3, host::chatContext(8, {}));
    client.pumpUntilIdle();
    EXPECT_EQ(world().conversations().personalRoomSubscriptions(8), 1u);
    // A count of 1 shows only that a subscription exists; the label following the room state from
    // 1 to 2 shows that the change reaches the button.
    world().conversations().setPersonalRoomState(8, 2);
    client.pumpUntilIdle();
    EXPECT_EQ(meetNow(3)->text, u"Join in Meravo");
}

TEST_F(InstantMeetingTest, ASubscriptionTheFrameworkDroppedCountsAsNone) {
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 1});
    world().conversations().expirePersonalRoomSubscriptions(8);
    // Zero here means that the 1 expected after the capability change can only be a fresh
    // subscription.
    ASSERT_EQ(world().conversations().personalRoomSubscriptions(8), 0u);
    world().conversations().capabilitiesChanged();
    client.pumpUntilIdle();
    EXPECT_EQ(world().conversations().personalRoomSubscriptions(8), 1u);
    world().conversations().setPersonalRoomState(8, 2);
    client.pumpUntilIdle();
    EXPECT_EQ(meetNow(3)->text, u"Join in Meravo");
}

TEST_F(InstantMeetingTest, SignOutGivesUpTheSubscriptionsAndTheNextSignInSubscribesAgain) {
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 1});
    ASSERT_EQ(world().conversations().personalRoomSubscriptions(8), 1u);
    // The observer is counted apart from the room subscriptions, and sign-out must bring both to
    // zero.
    EXPECT_EQ(world().conversations().observerCount(), 1u);
    client.signOut();
    client.toolbarDestroyed(3);
    client.pumpUntilIdle();
    EXPECT_EQ(world().conversations().personalRoomSubscriptions(8), 0u);
    EXPECT_EQ(world().conversations().observerCount(), 0u);

    client.signIn();
    client.pumpUntilIdle();
    // The observer is back from sign-in alone, before a chat is shown; the room subscription
    // returns only with toolbar 6.
    EXPECT_EQ(world().conversations().observerCount(), 1u);
    chat(6, {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 1});
    EXPECT_EQ(world().conversations().personalRoomSubscriptions(8), 1u);
    world().conversations().setPersonalRoomState(8, 2);
    client.pumpUntilIdle();
    EXPECT_EQ(meetNow(6)->text, u"Join in Meravo");
}

TEST_F(InstantMeetingTest, UnloadWhileSignedInLeavesNothingOfTheControllerWithTheFramework) {
    signedIn();
    chat(3, {.id = 8, .kind = ConversationKind::Group, .personalRoomState = 1});
    ASSERT_EQ(world().conversations().personalRoomSubscriptions(8), 1u);
    // There is no sign-out first, so uninitialise itself has to give everything up. The counts are
    // read before unload to pin the cleanup on this call.
    client.uninitialise();
    EXPECT_EQ(world().conversations().personalRoomSubscriptions(8), 0u);
    EXPECT_EQ(world().conversations().observerCount(), 0u);
    EXPECT_TRUE(client.heldReferences().empty());
    client.unload();
    // The framework's later notices reach nothing of the unloaded module.
    world().conversations().setPersonalRoomState(8, 2);
    // No expectation follows: the test passes if both notices are delivered without calling into
    // the unloaded module.
    world().conversations().capabilitiesChanged();
    client.pumpUntilIdle();
}
