// How the framework stand-in delivers callbacks: on the user-interface thread through the loop, or from a worker
// when asked, and never after the remove call returned.
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "BindingFixture.h"
#include "ScratchFolder.h"
#include "SolvaneServices.h"

namespace {

// Test double that records the thread of each call and can be made to block inside a call. The
// tests steer it only through its atomics, because the call may run on a different thread from the
// checks.
class Receiver : public RQFSolvane::InstantMessageCommandReceivedCallback {
public:
    void onInstantMessageCommandReceived(RQFSolvane::InstantMessageCommand command) override {
        // The vector is not locked. It is written before inside or count changes, so a test that
        // has seen either of those may then read it.
        threads.push_back(std::this_thread::get_id());
        if (hold) {
            inside = true;
            // Spins until the test clears hold, so a test that sets hold must clear it again or
            // the delivering thread never gets out.
            while (hold)
                std::this_thread::yield();
        }
        ++count;
    }
    std::vector<std::thread::id> threads;
    std::atomic<int> count{0};
    std::atomic<bool> hold{false};
    std::atomic<bool> inside{false};
};

// Type 142 is in the type list both delivery tests register, so the filter lets it through.
RQFSolvane::InstantMessageCommand Command() { return {.from = "x@corp", .type = 142}; }

}  // namespace

TEST_F(BindingTest, CallbacksWaitForTheLoopAndRunOnTheUserInterfaceThread) {
    auto receiver = std::make_shared<Receiver>();
    auto service = getService<RQFSolvane::InstantMessageConversationService>(&world.serviceFactory());
    service->addInstantMessageCommandReceivedCallback(receiver, std::make_shared<std::vector<int>>(1, 142));
    // Joining first means deliver has fully returned, so the zero count below shows the call was
    // queued and not merely slow.
    std::thread([&] { world.instantMessages().deliver(Command()); }).join();
    EXPECT_EQ(receiver->count, 0);
    client.pumpUntilIdle();
    // An assertion that stops the test, because the next line indexes the first recorded thread.
    ASSERT_EQ(receiver->count, 1);
    EXPECT_EQ(receiver->threads[0], std::this_thread::get_id());
}

TEST_F(BindingTest, AWorkerDeliversWhenAskedAndRemoveWaitsForARunningCall) {
    auto receiver = std::make_shared<Receiver>();
    auto service = getService<RQFSolvane::InstantMessageConversationService>(&world.serviceFactory());
    service->addInstantMessageCommandReceivedCallback(receiver, std::make_shared<std::vector<int>>(1, 142));
    world.dispatcher().setDeliveryThread(fw::DeliveryThread::Worker);

    // Must be set before deliver, or the worker could run through the callback without ever
    // stopping in it.
    receiver->hold = true;
    world.instantMessages().deliver(Command());
    // Without this wait the remove could win the race against the worker, and there would be no
    // running call to wait for.
    while (!receiver->inside)
        std::this_thread::yield();
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        service->removeInstantMessageCommandReceivedCallback(receiver);
        removed = true;
    });
    // Gives the remover time to reach the remove call. If it is slower than 20 milliseconds,
    // removed is still false, so a slow machine cannot make the check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(removed);  // the call under way is waited for
    // Has to come before the join: the remover waits for the callback and the callback waits for
    // hold, so joining first would hang.
    receiver->hold = false;
    remover.join();
    EXPECT_EQ(receiver->count, 1);
    EXPECT_NE(receiver->threads[0], std::this_thread::get_id());

    world.instantMessages().deliver(Command());
    // Lets the worker finish whatever it was given, so the unchanged count is not just read too
    // early.
    world.dispatcher().waitForWorker();
    EXPECT_EQ(receiver->count, 1);
}

TEST_F(BindingTest, ObjectsHandedOutOutliveTheirWithdrawnService) {
    world.contacts().add({.uri = "bo@corp", .displayName = "Bo"});
    connect();
    // Both raw pointers are taken before the withdrawal and used after it, which is the point of
    // the test.
    RQFSolvane::Contact* contact = provider()->getContactByScreenName("bo@corp");
    RQFSolvane::ContactService* service = provider()->getContactService();
    world.withdrawService(RQFSolvane::ContactService::typeName());
    EXPECT_EQ(contact->getDisplayName(), "Bo");
    EXPECT_NE(service->FindOrCreateContactByUri("bo@corp"), nullptr);
}

TEST_F(BindingTest, ConfigurationLoadsFromAFile) {
    const testsupport::ScratchFolder folder("kelvo-binding");
    const std::string path = (folder.path() / "binding_config.txt").string();
    {
        std::ofstream out(path);
        // One comment line, two ordinary pairs and a key with nothing after the equals sign. The
        // checks below read the last two keys and the comment.
        out << "# demo\nMeetings_Enabled=TRUE\nConfMediaType=BridgeOnly\nPresenceServerType=\n";
    }
    ASSERT_TRUE(world.config().loadFile(path));
    std::u16string value;
    EXPECT_TRUE(world.config().get(u"ConfMediaType", value));
    EXPECT_EQ(value, u"BridgeOnly");
    // An empty value still counts as configured: get answers true and overwrites the BridgeOnly
    // left in value by the previous read.
    EXPECT_TRUE(world.config().get(u"PresenceServerType", value));
    EXPECT_EQ(value, u"");
    EXPECT_FALSE(world.config().isSet(u"# demo"));
    EXPECT_FALSE(world.config().loadFile(path + ".missing"));
}

// A subscriber's handler is its own code: once disconnected, the notifier keeps none of it.
TEST_F(BindingTest, ADisconnectedSubscriptionLetsGoOfItsHandlerEvenFromInsideIt) {
    fw::ChangeNotifierStandIn notifier(world.dispatcher());
    auto owned = std::make_shared<int>(0);
    // The handler's capture is the second owner of the integer. A count of one right after
    // disconnect shows the handler itself was destroyed, not just skipped on the next fire.
    notifier.subscribe([owned] {}).lock()->disconnect();
    EXPECT_EQ(owned.use_count(), 1);

    std::weak_ptr<RQFSolvane::Subscription> inside;
    // The weak pointer is captured by reference because it is assigned only after subscribe
    // returns; a captured copy would still be empty when the handler runs.
    inside = notifier.subscribe([owned, &inside] { inside.lock()->disconnect(); });
    EXPECT_EQ(owned.use_count(), 2);
    // The handler disconnects itself while it is running, so the notifier has to keep it alive
    // until the call ends and drop it afterwards: the owners go from two to one.
    notifier.fire();
    client.pumpUntilIdle();
    EXPECT_EQ(owned.use_count(), 1);
}
