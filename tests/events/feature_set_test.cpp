// The meetings feature set: start, failure and stop reports, and the callback clones registered for a sign-in.
#include "events_fixture.h"

#include "MeetingMgr.h"

using namespace events_test;

namespace {

// What one start report makes a tab receive, in this order. Tests compare whole vectors with it,
// so an extra, missing or reordered message fails them.
const std::vector<UINT> kReady = {WM_MEETING_SERVICE_READY, WM_MEETING_DAY_CHANGED};

}  // namespace

TEST_F(EventsTest, StartedFeatureSetMakesTheSinkReadyAndTheTabListTheDay) {
    TabWindow tab(&sink);
    signIn();

    EXPECT_EQ(world.calls().last("startFeatureSets"), "3000");
    EXPECT_TRUE(sink.IsReady());
    EXPECT_EQ(tab.messages(), kReady);
    // Compared by address: the manager must hold the very service of this sign-in, not just some
    // service.
    EXPECT_EQ(CMeetingMgr::GetInstance()->m_pMeetingService, &world.meetingService());
}

TEST_F(EventsTest, FailedStartIsNotReportedAnywhere) {
    // Set before signIn(), because the start request goes out during the sign-in and is answered
    // with the outcome set by then.
    world.featureSets().outcome(fw::FeatureSetOutcome::Failed);
    TabWindow tab(&sink);
    signIn();

    EXPECT_FALSE(sink.IsReady());
    EXPECT_TRUE(tab.messages().empty());
    EXPECT_EQ(CMeetingMgr::GetInstance()->m_pMeetingService, nullptr);
}

TEST_F(EventsTest, EveryStartReportCountsWhateverItsIds) {
    TabWindow tab(&sink);
    signIn();
    // The vector holds one element of value 42, an id that differs from the 3000 asked for.
    // signIn() has already brought one report, so this second one makes the tab hear kReady twice,
    // four messages in all.
    service->OnFeatureSetsStarted(std::make_shared<std::vector<unsigned int>>(1, 42u));
    pump();

    std::vector<UINT> twice = kReady;
    twice.insert(twice.end(), kReady.begin(), kReady.end());
    EXPECT_EQ(tab.messages(), twice);
}

TEST_F(EventsTest, StartReportAfterSignOutIsIgnored) {
    // Leaves the start request unanswered, so that the report can be delivered by hand once the
    // sign-out is over.
    world.featureSets().outcome(fw::FeatureSetOutcome::Pending);
    TabWindow tab(&sink);
    signIn();
    signOut();
    world.featureSets().reportStarted();
    pump();

    EXPECT_FALSE(sink.IsReady());
    EXPECT_TRUE(tab.messages().empty());
}

TEST_F(EventsTest, SignOutStopsTheFeatureSetThroughItsOwnListener) {
    signIn();
    signOut();

    ASSERT_EQ(world.calls().count("stopFeatureSets"), 1u);
    EXPECT_EQ(world.calls().last("stopFeatureSets"), "3000");
}

TEST_F(EventsTest, NoSystemServiceMeansNoStart) {
    world.withdrawService(RQFSolvane::SystemService::typeName());
    service = std::make_shared<CMeetingService>(&world.serviceFactory());
    EXPECT_FALSE(service->Initialize());
    // Uninitialize() after a failed Initialize() must not send a stop for a feature set that was
    // never started.
    service->Uninitialize();
    // The counts are unsigned, so a sum of zero means that neither call was made.
    EXPECT_EQ(world.calls().count("startFeatureSets") + world.calls().count("stopFeatureSets"), 0u);

    auto noFactory = std::make_shared<CMeetingService>(nullptr);
    EXPECT_FALSE(noFactory->Initialize());
}

TEST_F(EventsTest, EachSubServiceGetsItsOwnCloneNeverTheMaster) {
    signIn();
    auto meeting = world.meetingSession().meetingCallbacks().snapshot();
    auto account = world.meetingAccountService().accountCallbacks().snapshot();
    ASSERT_EQ(meeting.size(), 1u);
    ASSERT_EQ(account.size(), 1u);

    auto* meetingClone = dynamic_cast<CMeetingServiceCallback*>(meeting[0].get());
    auto* accountClone = dynamic_cast<CMeetingServiceCallback*>(account[0].get());
    ASSERT_NE(meetingClone, nullptr);
    ASSERT_NE(accountClone, nullptr);
    // Three pointer comparisons, since two registrations of one object, or of the master itself,
    // would still pass the casts and the names below.
    EXPECT_NE(meetingClone, accountClone);
    EXPECT_NE(meetingClone, &master);
    EXPECT_NE(accountClone, &master);
    EXPECT_EQ(meeting[0]->getName(), "MeetingCallback");
    EXPECT_EQ(account[0]->getName(), "MeetingAccountCallback");
}

TEST_F(EventsTest, ClonesAreRemovedOnceAtSignOutAndUnloadFindsNothingLeft) {
    signIn();
    // The snapshot is a temporary and lets go of the clone at the end of this statement. The weak
    // pointer does not keep it alive either, so expired() further down proves that the sign-out
    // released the last owner.
    std::weak_ptr<RQFSolvane::MeetingCallback> clone = world.meetingSession().meetingCallbacks().snapshot()[0];
    signOut();
    EXPECT_EQ(world.meetingSession().meetingCallbacks().size(), 0u);
    EXPECT_EQ(world.meetingAccountService().accountCallbacks().size(), 0u);
    EXPECT_TRUE(clone.expired());

    // Unload after sign-out: the removals get empty pointers and change nothing.
    service->RemoveObserver(&sink);
    service->RemoveCallbacks();
    // One call came from the sign-out and one from the unload.
    EXPECT_EQ(world.calls().count("removeMeetingCallback"), 2u);
    EXPECT_EQ(world.calls().count("removeMeetingAccountCallback"), 2u);
}

TEST_F(EventsTest, UnloadWhileSignedInUnregistersBothClones) {
    signIn();
    service->RemoveObserver(&sink);
    // No sign-out has happened here, so this call itself has to take both clones off their
    // services.
    service->RemoveCallbacks();

    EXPECT_EQ(world.meetingSession().meetingCallbacks().size(), 0u);
    EXPECT_EQ(world.meetingAccountService().accountCallbacks().size(), 0u);
}

TEST_F(EventsTest, ReplacedSignInNoLongerReachesTheSink) {
    // Keeps the starts of both sign-ins open, so that the single reportStarted() below answers the
    // two together.
    world.featureSets().outcome(fw::FeatureSetOutcome::Pending);
    TabWindow tab(&sink);
    signIn();
    // Keeps the first object alive when service is reassigned. Its report can then still arrive,
    // and the tab stays quiet because the observer was removed, not because the object is gone.
    auto earlier = service;
    // The plug-in removes the sink before it replaces the object of the earlier sign-in.
    earlier->RemoveObserver(&sink);
    service = std::make_shared<CMeetingService>(&world.serviceFactory());
    service->AddObserver(&sink);
    service->SetCallback(&master);
    service->Initialize();
    world.featureSets().reportStarted();
    pump();

    // Both starts were reported, but only the current sign-in told the sink.
    EXPECT_EQ(tab.messages(), kReady);
}
