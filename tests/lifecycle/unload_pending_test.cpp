// Unloading with framework work still pending: the framework holds nothing of the module afterwards, and what
// arrives late finds nothing to call. The host unloads the module before its framework goes, as the client does.
#include "lifecycle_fixture.h"

#include "fw/Events.h"
#include "fw/StandIns.h"

namespace lifecycle_test {
namespace {

void unloadAll(host::Client& client) {
    ASSERT_EQ(client.stop(), S_OK);
    ASSERT_EQ(client.uninitialise(), S_OK);
    ASSERT_EQ(client.unload(), S_OK);
    ASSERT_FALSE(client.module().loaded());
}

class UnloadPending : public LifecycleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UnloadPending, AStartOrStopStillPendingIsTakenBackAndItsLateReportReachesNothing) {
    const bool signedOutFirst = GetParam();
    world().featureSets().outcome(fw::FeatureSetOutcome::Pending);
    signedIn();
    if (signedOutFirst) {
        ASSERT_EQ(client.signOut(), S_OK);
    }
    unloadAll(client);
    // Neither the start's listener nor the stop's (whose control block is the module's) is held any more.
    EXPECT_EQ(world().featureSets().heldListeners(), 0u);
    world().featureSets().reportStarted();
    world().featureSets().reportStopped();
    client.pumpUntilIdle();
}

INSTANTIATE_TEST_SUITE_P(SignedInOrOut, UnloadPending, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SignedOutFirst" : "StillSignedIn"; });

// A framework worker made the call before the unload; its event waits for the loop, which runs after the module
// has gone.
TEST_F(LifecycleTest, MeetingAndAccountEventsHandedOverBeforeUnloadAreDropped) {
    world().dispatcher().setDeliveryThread(fw::DeliveryThread::Worker);
    signedIn();
    fw::MeetingEvents events(world());
    events.meetingList({"<Meetings/>"});
    events.setMeetingAccount(true, "site.example");
    events.meetingStarted("k1", "s1", true);
    world().dispatcher().waitForWorker();
    unloadAll(client);
    client.pumpUntilIdle();
}

TEST_F(LifecycleTest, LateMeetingCallbacksAndAccountAnswersAfterUnloadReachNothing) {
    signedIn();
    fw::MeetingEvents events(world());
    events.meetingList({"<Meetings/>"});  // queued, not delivered yet
    unloadAll(client);
    events.setMeetingAccount(true, "site.example");
    events.delMeetingAccount("site.example");
    events.meetingInProgress("m1");
    world().dispatcher().setDeliveryThread(fw::DeliveryThread::Worker);
    events.signInBySSO("https://site.example");
    world().dispatcher().waitForWorker();
    client.pumpUntilIdle();
    EXPECT_EQ(world().meetingSession().meetingCallbacks().size(), 0u);
    EXPECT_EQ(world().meetingAccountService().accountCallbacks().size(), 0u);
}

}  // namespace
}  // namespace lifecycle_test

namespace lifecycle_test {
namespace {

// The gate keeps the service it found first; one withdrawn after that is missed at sign-in, and the tab still comes.
TEST_F(LifecycleTest, AMeetingServiceWithdrawnAfterTheGateOpenedIsReportedAtSignIn) {
    ASSERT_EQ(client.initialise(), S_OK);
    ASSERT_EQ(client.hubLoaded(5), S_OK);
    ASSERT_TRUE(client.query<IKelvoToolbarEvents>(IID_IKelvoToolbarEvents));  // the gate is open
    world().withdrawService("class RQFSolvane::MeetingService");
    ASSERT_EQ(client.signIn(), S_OK);
    EXPECT_TRUE(logged(0, "Failed to get the meeting service"));
    EXPECT_EQ(world().calls().count("startFeatureSets"), 0u);
    EXPECT_EQ(client.hub().tabs().size(), 1u);
}

}  // namespace
}  // namespace lifecycle_test
