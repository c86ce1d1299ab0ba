// Services by type name, and the facade's meeting sub-services, calls and contact look-ups.
#include "BindingFixture.h"
#include "SolvaneServices.h"

namespace {

// A valid service of the wrong type, registered below under the name of ConfigService to show that
// the look-up checks the type as well as the name.
class OtherService : public RQFSolvane::SolvaneService {};

// Checks the name text and then a real look-up with it. Only the look-up carries the expected name
// as a message, because it would otherwise not say which service failed.
template <class T>
void ExpectFoundUnderItsName(fw::World& world, const char* expectedName) {
    EXPECT_STREQ(T::typeName(), expectedName);
    EXPECT_NE(getService<T>(&world.serviceFactory()), nullptr) << expectedName;
}

}  // namespace

TEST_F(BindingTest, EveryServiceIsAskedForByItsExactTypeName) {
    // The leading word "class" is part of the name. Services are found by this exact text, so a
    // build that spells type names differently would find none of them.
    ExpectFoundUnderItsName<RQFSolvane::ConfigService>(world, "class RQFSolvane::ConfigService");
    ExpectFoundUnderItsName<RQFSolvane::ContactService>(world, "class RQFSolvane::ContactService");
    ExpectFoundUnderItsName<RQFSolvane::ConversationService>(world, "class RQFSolvane::ConversationService");
    ExpectFoundUnderItsName<RQFSolvane::MeetingService>(world, "class RQFSolvane::MeetingService");
    ExpectFoundUnderItsName<RQFSolvane::TelephonyService>(world, "class RQFSolvane::TelephonyService");
    ExpectFoundUnderItsName<RQFSolvane::PresenceService>(world, "class RQFSolvane::PresenceService");
    ExpectFoundUnderItsName<RQFSolvane::SystemService>(world, "class RQFSolvane::SystemService");
    ExpectFoundUnderItsName<RQFSolvane::InstantMessageConversationService>(
        world, "class RQFSolvane::InstantMessageConversationService");
    ExpectFoundUnderItsName<RQFSolvane::TelemetryService>(world, "class RQFSolvane::TelemetryService");
}

TEST_F(BindingTest, LookupAnswersEmptyForNoFactoryMissingOrWronglyTypedServiceAndRetriesLater) {
    EXPECT_EQ(getService<RQFSolvane::ConfigService>(nullptr), nullptr);

    const std::string name = RQFSolvane::ConfigService::typeName();
    // Takes the place of the real service under that name, so the look-up does find an object and
    // must still answer null.
    world.serviceFactory().registerService(name, std::make_shared<OtherService>());
    EXPECT_EQ(getService<RQFSolvane::ConfigService>(&world.serviceFactory()), nullptr);

    world.withdrawService(name);
    EXPECT_EQ(getService<RQFSolvane::ConfigService>(&world.serviceFactory()), nullptr);
    // Puts the world's own service back, and the next look-up succeeds: neither the missing nor
    // the wrongly typed result was remembered.
    world.offerService(name);
    EXPECT_NE(getService<RQFSolvane::ConfigService>(&world.serviceFactory()), nullptr);
}

// ---- facade: each wrapper without a factory, without its service, with it ----

namespace {

// The ways a facade call can fall short, plus the complete setup. It says only what is connected;
// each test decides which service is withdrawn.
enum class Wiring { NoFactory, NoService, Service };

const char* Name(Wiring s) { return s == Wiring::NoFactory ? "no factory" : s == Wiring::NoService ? "no service" : "service"; }

}  // namespace

TEST_F(BindingTest, CallWrappersAnswerAndLogPerSetup) {
    struct Expect {
        bool startCall;
        bool isCallEnable;
        bool logsNoService;
    };
    // A missing factory and a missing service must look the same to the caller: both answer false
    // and both log that the service is null.
    const std::pair<Wiring, Expect> rows[] = {
        {Wiring::NoFactory, {false, false, true}},
        {Wiring::NoService, {false, false, true}},
        {Wiring::Service, {true, true, false}},
    };
    for (auto& [setup, expect] : rows) {
        SCOPED_TRACE(Name(setup));
        // A fresh world per row, so a withdrawn service or recorded call does not carry over to
        // the next one.
        fw::World rowWorld;
        // Availability is fully on in every row, so a false answer can only come from the setup.
        rowWorld.telephony().setAvailability(true, true);
        provider()->ResetToDefaults();
        if (setup == Wiring::NoService)
            rowWorld.withdrawService(RQFSolvane::TelephonyService::typeName());
        if (setup != Wiring::NoFactory)
            provider()->SetServiceFactory(&rowWorld.serviceFactory());
        // Log lines of earlier rows stay in the log, so the check works on the difference.
        const size_t before = loggedCount(u"getTelephonyService() return NULL");
        EXPECT_EQ(provider()->startCall("+15550100,,1234#"), expect.startCall);
        EXPECT_EQ(provider()->isCallEnable(), expect.isCallEnable);
        // Two wrappers are called and each logs once, hence 2 without the service and 0 with it.
        EXPECT_EQ(loggedCount(u"getTelephonyService() return NULL") - before, expect.logsNoService ? 2u : 0u);
        // The facade outlives the row and holds a pointer to its factory, so it has to let go
        // before rowWorld is destroyed at the closing brace.
        provider()->ResetToDefaults();
    }
}

TEST_F(BindingTest, StartCallHandsTheNumberOverProtectedWithKindTwoAndNeverLogsIt) {
    connect();
    world.telephony().setAvailability(true, false);  // the dial goes out whatever the framework makes of it
    // The digits after the commas are unique to this number, so the log search at the end can look
    // for them alone and also catch a line holding only part of the number.
    const std::string number = "+15550100,,,98765#";
    EXPECT_TRUE(provider()->startCall(number));

    auto dialed = world.telephony().dialed();
    // Guards the index below; a missing dial would otherwise read past the end.
    ASSERT_EQ(dialed.size(), 1u);
    EXPECT_EQ(dialed[0].kind, 2);
    rqf::PlainTextBuffer plain;
    // The number arrives as a protected object, so the test has to unpack it into a buffer to
    // compare it with what was passed in.
    dialed[0].number->GetPlainText(plain);
    EXPECT_STREQ(plain.CStr(), number.c_str());
    // The call record also shows a placeholder instead of the digits, followed by the kind.
    EXPECT_EQ(world.calls().last("dial"), "<secure>, 2");
    for (const auto& line : client.logLines())
        EXPECT_EQ(line.textUtf8().find("98765"), std::string::npos) << line.textUtf8();
}

// Of the availability pairs tried, only both flags true gives true; turning either one off gives
// false. Three questions must make three framework calls, since a remembered answer would go
// stale.
TEST_F(BindingTest, CallAvailabilityIsAskedAnewOnEveryCall) {
    connect();
    world.telephony().setAvailability(true, true);
    EXPECT_TRUE(provider()->isCallEnable());
    world.telephony().setAvailability(true, false);
    EXPECT_FALSE(provider()->isCallEnable());
    world.telephony().setAvailability(false, true);
    EXPECT_FALSE(provider()->isCallEnable());
    EXPECT_EQ(world.calls().count("getCallAvailability"), 3u);
}

TEST_F(BindingTest, ContactLookupsPerSetup) {
    struct Expect {
        bool contact;
        std::string displayName;
        std::string subTitle;
        bool logsNoService;
    };
    // Without a contact service the display name falls back to the address itself and the subtitle
    // to an empty string, so callers still have something to show.
    const std::pair<Wiring, Expect> rows[] = {
        {Wiring::NoFactory, {false, "bo@corp", "", true}},
        {Wiring::NoService, {false, "bo@corp", "", true}},
        {Wiring::Service, {true, "Bo Li", "Design", false}},
    };
    for (auto& [setup, expect] : rows) {
        SCOPED_TRACE(Name(setup));
        fw::World rowWorld;
        // Added in every row, so a missing contact is due to the setup and not to missing data.
        rowWorld.contacts().add({.uri = "bo@corp", .displayName = "Bo Li", .subTitle = "Design"});
        provider()->ResetToDefaults();
        if (setup == Wiring::NoService)
            rowWorld.withdrawService(RQFSolvane::ContactService::typeName());
        if (setup != Wiring::NoFactory)
            provider()->SetServiceFactory(&rowWorld.serviceFactory());
        const size_t before = loggedCount(u"getContactService() return NULL");
        EXPECT_EQ(provider()->getContactByScreenName("bo@corp") != nullptr, expect.contact);
        EXPECT_EQ(provider()->getDisplayNameByScreenName("bo@corp"), expect.displayName);
        EXPECT_EQ(provider()->getContactSubTitleByScreenName("bo@corp"), expect.subTitle);
        // Three look-ups, each logging its own line, give 3 without the service.
        EXPECT_EQ(loggedCount(u"getContactService() return NULL") - before, expect.logsNoService ? 3u : 0u);
        // As in the call test, the facade must drop this row's factory before the row's world goes
        // away.
        provider()->ResetToDefaults();
    }
}

TEST_F(BindingTest, DisplayNameOfUnknownAddressIsTheAddressAndAnEmptyNameStaysEmpty) {
    // A known contact with an empty name, to tell it apart from an unknown address: the fallback
    // depends on whether the contact exists, not on whether the name is empty.
    world.contacts().add({.uri = "nameless@corp", .displayName = ""});
    connect();
    EXPECT_EQ(provider()->getDisplayNameByScreenName("stranger@corp"), "stranger@corp");
    EXPECT_EQ(provider()->getContactSubTitleByScreenName("stranger@corp"), "");
    EXPECT_EQ(provider()->getDisplayNameByScreenName("nameless@corp"), "");
}

TEST_F(BindingTest, MeetingSubServicesFollowTheMeetingServiceOnceItAppears) {
    // Withdrawn before connecting, so the first look-ups fail; the later ones must succeed without
    // connecting again.
    world.withdrawService(RQFSolvane::MeetingService::typeName());
    connect();
    EXPECT_EQ(provider()->getMeetingAccountService(), nullptr);
    EXPECT_EQ(provider()->getMeetingSessionService(), nullptr);
    world.offerService(RQFSolvane::MeetingService::typeName());
    EXPECT_NE(provider()->getMeetingAccountService(), nullptr);
    EXPECT_NE(provider()->getMeetingSessionService(), nullptr);

    // The account service was handed out just before. Getting null now shows that the sub-service
    // is asked for on each call and not kept.
    world.answers().set("getMeetingAccountService", 0);
    EXPECT_EQ(provider()->getMeetingAccountService(), nullptr);
}
