// The meeting-service holder: its wrappers, the one registration of the personal-room dispatch, DPL mode.
#include <functional>

#include "BindingFixture.h"

namespace {

// Does nothing on purpose. The wrapper test only checks whether this object's address is in the
// framework's callback list.
class NullDS : public RQFSolvane::DSCallback {
public:
    void onDSStarted(std::string) override {}
    void onDSDeclined(std::string) override {}
    void onDSAccepted(std::string) override {}
    void onDSEnded(std::string) override {}
    void onDSError(std::string, int) override {}
    void onDSInvitationReceived(std::string) override {}
    void onDSInvitationCanceled(std::string) override {}
    void onUserJoined() override {}
    void onUserTryLeave(int32_t) override {}
    void onUserLeft() override {}
    void onShowStartingDialog(bool) override {}
    void onRequestMinimizeWindow() override {}
    void onRequestRestoreWindow() override {}
    void onDSStatusChanged() override {}
    void onRemoteControlChanged() override {}
    void onSharingStopped(std::string) override {}
    void onCleanUp() override {}
    void onCleanSession(std::string) override {}
    void onShareFailed(std::string, int) override {}
    void onPreseceChange() override {}
};

// How far the chain from the holder to the framework reaches, from no factory at all to everything
// present. WiringName indexes its array by these values, so the order here must match the order
// there.
enum class Wiring { NoFactory, NoMeetingService, NoSubService, Service };

// One row of the forwarding table: the holder method to call, the framework operation it should
// reach, and the answers expected with and without the service.
struct Wrapper {
    const char* name;
    // The framework operation it forwards to.
    const char* operation;
    // Answer with the service (the stand-in's answer set to a value the default would not give) and without it.
    std::function<long long(CMeetingServiceHolder&)> call;
    // Stored in the world under the operation's name before the call, so the answer that comes
    // back can be traced to the framework and not to the holder's own default.
    long long answerSet;
    long long withService;
    long long without;
    bool sessionSide;  // needs the session sub-service (else the desktop-share one)
};

// Every answer is cast to long long so that bool, int and void wrappers fit one table. For example
// JoinMeeting is set to 7 and must give 7 when the service is reached but -1 when it is not, while
// GetMeetingLastError gives -31 or 0. The two void wrappers return a constant 0, so for them only
// the call count tells anything.
std::vector<Wrapper> Wrappers() {
    // Captured by value in the StartInstantMeeting row, so the list lives as long as the returned
    // table.
    auto invitees = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a@corp", "b@corp"});
    return {
        {"CanStartMeeting", "canStartMeeting", [](CMeetingServiceHolder& h) { return (long long)h.CanStartMeeting(); },
         1, 1, 0, true},
        {"CanJoinMeeting", "canJoinMeeting", [](CMeetingServiceHolder& h) { return (long long)h.CanJoinMeeting(); }, 1,
         1, 0, true},
        {"JoinMeeting", "joinMeeting", [](CMeetingServiceHolder& h) { return (long long)h.JoinMeeting("m1"); }, 7, 7,
         -1, true},
        {"StartInstantMeeting", "startInstantMeeting",
         [invitees](CMeetingServiceHolder& h) { return (long long)h.StartInstantMeeting("", invitees); }, 1, 1, 0,
         true},
        {"ReInviteToMeeting", "reInviteToMeeting",
         [](CMeetingServiceHolder& h) { return (long long)h.ReInviteToMeeting("bo@corp"); }, 1, 1, 0, true},
        {"AcceptMeetingInvitation", "acceptMeetingInvitation",
         [](CMeetingServiceHolder& h) { return (long long)h.AcceptMeetingInvitation("k1"); }, 1, 1, 0, true},
        {"DeclineMeetingInvitation", "declineMeetingInvitation",
         [](CMeetingServiceHolder& h) { return (long long)h.DeclineMeetingInvitation("k1"); }, 1, 1, 0, true},
        {"GetMeetingLastError", "getLastError",
         [](CMeetingServiceHolder& h) { return (long long)h.GetMeetingLastError(); }, -31, -31, 0, true},
        {"IsDesktopShareEnabled", "isDesktopShareEnabled",
         [](CMeetingServiceHolder& h) { return (long long)h.IsDesktopShareEnabled("bo@corp"); }, 1, 1, 0, false},
        {"StartDesktopShare", "startDesktopShare",
         [](CMeetingServiceHolder& h) { return (long long)h.StartDesktopShare("bo@corp"); }, 1, 1, 0, false},
        {"AcceptDSInvitation", "acceptDSInvitation",
         [](CMeetingServiceHolder& h) { return (long long)h.AcceptDSInvitation("k2"); }, 1, 1, 0, false},
        {"DeclineDSInvitation", "declineDSInvitation",
         [](CMeetingServiceHolder& h) { return (long long)h.DeclineDSInvitation("k2"); }, 1, 1, 0, false},
        {"StopDesktopShare", "stopDesktopShare",
         [](CMeetingServiceHolder& h) { return (long long)h.StopDesktopShare(); }, 1, 1, 0, false},
        {"ReInviteToDesktopShare", "reInviteToDesktopShare",
         [](CMeetingServiceHolder& h) { h.ReInviteToDesktopShare(); return 0LL; }, 0, 0, 0, false},
        {"CancelDesktopShare", "cancelDesktopShare",
         [](CMeetingServiceHolder& h) { h.CancelDesktopShare(); return 0LL; }, 0, 0, 0, false},
    };
}

}  // namespace

// Serves both the test-name generator and PrintTo. The enum value is used as the index without a
// range check, so a new Wiring needs a name at the same position.
std::string WiringName(Wiring w) {
    static const char* const names[] = {"NoFactory", "NoMeetingService", "NoSubService", "Service"};
    return names[static_cast<int>(w)];
}

// Each row is its own process-wide holder state, so each setup runs in a test of its own.
class HolderWrapperTest : public BindingTest, public ::testing::WithParamInterface<Wiring> {};

// Runs the whole table against one setup. Only Service may let a call through; in the other three
// each wrapper must give its default and leave the framework's call count unchanged.
TEST_P(HolderWrapperTest, EveryWrapperForwardsOrAnswersItsDefault) {
    const Wiring setup = GetParam();
    // The setup is arranged before the holder gets its factory, so its very first look-up already
    // meets the gap.
    if (setup == Wiring::NoMeetingService)
        world.withdrawService(RQFSolvane::MeetingService::typeName());
    // An answer of 0 makes the meeting service hand out a null sub-service, while the meeting
    // service itself stays in place.
    if (setup == Wiring::NoSubService) {
        world.answers().set("getMeetingSessionService", 0);
        world.answers().set("getDesktopShareService", 0);
    }
    if (setup != Wiring::NoFactory)
        holder()->SetServiceFactory(&world.serviceFactory());
    for (const Wrapper& w : Wrappers()) {
        SCOPED_TRACE(w.name);
        world.answers().set(w.operation, w.answerSet);
        // The call log adds up over the test, so each row compares against its own starting count:
        // a difference of 1 when the service is reached, 0 otherwise.
        const size_t before = world.calls().count(w.operation);
        const long long answer = w.call(*holder());
        const bool reached = setup == Wiring::Service;
        EXPECT_EQ(answer, reached ? w.withService : w.without);
        EXPECT_EQ(world.calls().count(w.operation) - before, reached ? 1u : 0u);
    }
    // Adding has to reach the framework's list only in the full setup. Removing must leave the
    // list without the object in every setup, including those where it was never added.
    auto ds = std::make_shared<NullDS>();
    holder()->AddDSCallback(ds);
    EXPECT_EQ(world.desktopShare().dsCallbacks().contains(ds.get()), setup == Wiring::Service);
    holder()->RemoveDSCallback(ds);
    EXPECT_FALSE(world.desktopShare().dsCallbacks().contains(ds.get()));

    // These two depend on the meeting service alone, so they stay true when only the sub-services
    // are missing.
    EXPECT_EQ(holder()->IsMeetingServiceEnabled(), setup == Wiring::Service || setup == Wiring::NoSubService);
    EXPECT_EQ(holder()->IsMeetingServiceAvailable(), setup == Wiring::Service || setup == Wiring::NoSubService);
    // The holder itself writes no log line.
    for (const auto& line : client.logLines())
        EXPECT_EQ(line.sourceFile.find("MeetingServiceHolder"), std::string::npos);
}

// Named by its case, so the test's name holds no raw bytes.
namespace {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the same namespace as
// Wiring.
void PrintTo(Wiring wiring, std::ostream* os) { *os << WiringName(wiring); }
}  // namespace

// Each value becomes a separate test, named by the last argument. GoogleTest accepts only letters,
// digits and underscores there, which the WiringName strings satisfy.
INSTANTIATE_TEST_SUITE_P(Setups, HolderWrapperTest,
                         ::testing::Values(Wiring::NoFactory, Wiring::NoMeetingService, Wiring::NoSubService,
                                           Wiring::Service),
                         [](const auto& info) { return WiringName(info.param); });

TEST_F(BindingTest, HolderPassesArgumentsOnAsTheyCame) {
    holder()->SetServiceFactory(&world.serviceFactory());
    holder()->JoinMeeting("event-1");
    holder()->StartInstantMeeting("", std::make_shared<std::vector<std::string>>(
                                          std::vector<std::string>{"a@corp", "b@corp"}));
    holder()->StartDesktopShare("bo@corp");
    EXPECT_EQ(world.calls().last("joinMeeting"), "event-1");
    // The recorded arguments are joined by a comma and the invitees by a semicolon, so the empty
    // first argument shows up as nothing before the comma.
    EXPECT_EQ(world.calls().last("startInstantMeeting"), ", a@corp;b@corp");
    EXPECT_EQ(world.calls().last("startDesktopShare"), "bo@corp");
}

TEST_F(BindingTest, DispatchIsRegisteredOnceAndTheLookupRetriedUntilAServiceAppears) {
    world.withdrawService(RQFSolvane::MeetingService::typeName());
    holder()->SetServiceFactory(&world.serviceFactory());
    // The failed look-up must not be remembered as final: the loop below has to find the service
    // once it is offered, with no second SetServiceFactory.
    EXPECT_EQ(holder()->GetMeetingService(), nullptr);
    EXPECT_FALSE(holder()->CanStartMeeting());
    world.offerService(RQFSolvane::MeetingService::typeName());
    // Nine calls through three different methods, each of which may be the one that first finds
    // the service.
    for (int i = 0; i < 3; ++i) {
        holder()->CanStartMeeting();
        holder()->IsTQREnabled();
        holder()->Start();
    }
    // The call count and the list size are checked separately, so a repeated registration shows
    // even if the list were to hold one entry per object.
    EXPECT_EQ(world.calls().count("addTQRMeetingCallback"), 1u);
    EXPECT_EQ(world.meetingService().tqrCallbacks().size(), 1u);
    EXPECT_EQ(world.meetingService().tqrCallbacks().snapshot()[0]->getName(), "TQRMeetingCallback");
    // Start is passed on every time, unlike the registration, so three rounds give three calls.
    EXPECT_EQ(world.calls().count("MeetingService::start"), 3u);
}

// The framework may go while the module stays loaded: nothing taken from it is kept past the release.
TEST_F(BindingTest, ReleaseUnregistersTheDispatchAndDropsTheServiceAndItsSubServices) {
    holder()->SetServiceFactory(&world.serviceFactory());
    // Makes the holder fetch the service and register the dispatch, so that Release has something
    // to undo.
    holder()->Start();
    holder()->Release();
    EXPECT_EQ(world.calls().count("removeTQRMeetingCallback"), 1u);
    EXPECT_EQ(world.meetingService().tqrCallbacks().size(), 0u);
    EXPECT_EQ(holder()->GetMeetingService(), nullptr);
    // With the service dropped, Stop has nothing to forward to and the framework must see no call.
    holder()->Stop();
    EXPECT_EQ(world.calls().count("MeetingService::stop"), 0u);
    EXPECT_EQ(world.calls().count("getMeetingSessionService"), 1u);
    // The same default of -1 as in the wrapper table when no service is there, which shows that no
    // session sub-service is still in use after Release.
    EXPECT_EQ(holder()->JoinMeeting("m1"), -1);
    EXPECT_FALSE(holder()->StartDesktopShare("bo@corp"));
    EXPECT_EQ(world.calls().count("joinMeeting"), 0u);
    EXPECT_EQ(world.calls().count("startDesktopShare"), 0u);

    // A new initialisation after unload registers again, once.
    holder()->SetServiceFactory(&world.serviceFactory());
    // Two starts after the new factory add one registration. The call count goes from 1 to 2 over
    // the whole test, while the list holds 1 because Release emptied it.
    holder()->Start();
    holder()->Start();
    EXPECT_EQ(world.meetingService().tqrCallbacks().size(), 1u);
    EXPECT_EQ(world.calls().count("addTQRMeetingCallback"), 2u);
}

TEST_F(BindingTest, ConcurrentFirstCallsRegisterTheDispatchOnce) {
    holder()->SetServiceFactory(&world.serviceFactory());
    std::vector<std::thread> threads;
    // Eight threads race for the first use of the service. If the check for an earlier
    // registration and the registration itself could interleave, the count below could exceed one.
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { CMeetingServiceHolder::GetInstance()->IsTQREnabled(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(world.calls().count("addTQRMeetingCallback"), 1u);
}

TEST_F(BindingTest, PersonalRoomInfoIsAskedOnlyWithKeysAndWhileEnabled) {
    holder()->SetServiceFactory(&world.serviceFactory());
    // An empty key string must be stopped in the holder. The count is read only after the second
    // refused request, so one check covers both reasons for refusing.
    holder()->RequestTQRMeetingInfo("");
    world.answers().set("isTQREnabled", 0);
    holder()->RequestTQRMeetingInfo("k1;k2;");
    EXPECT_EQ(world.calls().count("requestTQRMeetingInfo"), 0u);
    // The same keys as in the refused request now go through unchanged, so the enabled answer is
    // read afresh and is what made the difference.
    world.answers().set("isTQREnabled", 1);
    holder()->RequestTQRMeetingInfo("k1;k2;");
    EXPECT_EQ(world.calls().last("requestTQRMeetingInfo"), "k1;k2;");
}

// Walks through pairs of settings. "TRUE" enforces the mode even for Meravo; without it, Meravo in
// any of the tried spellings turns the mode off, and another, empty or missing server type leaves
// it on. "yes" does not count as enforcing.
TEST_F(BindingTest, DplModeTable) {
    struct Case {
        const char16_t* enforce;     // null: not configured
        const char16_t* serverType;  // null: not configured
        bool dpl;
    };
    const Case cases[] = {
        {u"TRUE", u"Meravo", true},
        {nullptr, u"meravo", false},
        {u"false", u"", true},
        {u"false", u"Other", true},
        {u"yes", u"MERAVO", false},
        {nullptr, nullptr, true},
    };
    // Without a factory the answer is false, although missing settings with a factory give true,
    // as the last row shows.
    EXPECT_FALSE(holder()->IsDplModeForMeetingService());  // no factory
    holder()->SetServiceFactory(&world.serviceFactory());
    for (const Case& c : cases) {
        for (auto [key, value] : {std::pair{u"IsEnforceDplModeForMeetingService", c.enforce},
                                  std::pair{u"PresenceServerType", c.serverType}}) {
            // A null has to be removed explicitly, because all rows share one configuration and
            // would otherwise see the value of the row before.
            if (value)
                world.config().set(key, value);
            else
                world.config().unset(key);
        }
        EXPECT_EQ(holder()->IsDplModeForMeetingService(), c.dpl)
            << (c.enforce ? "set" : "unset") << " / " << (c.serverType ? "set" : "unset");
    }
    // The last row left the answer at true, so the false below comes from the missing service and
    // not from the settings.
    world.withdrawService(RQFSolvane::ConfigService::typeName());
    EXPECT_FALSE(holder()->IsDplModeForMeetingService());
}

TEST_F(BindingTest, ContactChangeNotifierThroughThePresenceChain) {
    world.contacts().add({.uri = "bo@corp"});
    // A contact that exists but has no presence, so the chain breaks one step later than for an
    // unknown address. Both must end in null.
    world.contacts().add({.uri = "ghost@corp", .hasPresence = false});
    holder()->SetServiceFactory(&world.serviceFactory());

    EXPECT_EQ(holder()->GetContactChangeNotifier("nobody@corp"), nullptr);
    EXPECT_EQ(holder()->GetContactChangeNotifier("ghost@corp"), nullptr);
    RQFSolvane::ChangeNotifier* notifier = holder()->GetContactChangeNotifier("bo@corp");
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(world.calls().count("getMeetingSessionService"), 0u);  // contact look-ups need no meeting service

    int changes = 0;
    // The subscription comes back as a weak pointer, owned elsewhere. The handler refers to a
    // local variable, so it must be disconnected before the test function ends.
    std::weak_ptr<RQFSolvane::Subscription> subscription = notifier->subscribe([&] { ++changes; });
    world.contacts().setPresence("bo@corp", true, 4);
    // Changes are delivered through the loop, so without pumping the count would still be 0.
    client.pumpUntilIdle();
    EXPECT_EQ(changes, 1);
    subscription.lock()->disconnect();
    // Fires without changing the presence, so the unchanged count can only come from the
    // disconnect.
    world.contacts().fireChange("bo@corp");
    client.pumpUntilIdle();
    EXPECT_EQ(changes, 1);
}
