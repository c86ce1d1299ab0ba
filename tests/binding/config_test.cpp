#include <map>
#include <optional>

#include "BindingFixture.h"

namespace {

// The defaults are what the provider holds when nothing is configured or no config service is
// found. Read() fills the members by position, so both lists must keep the same order; as all of
// them are bool, a swap would still compile.
struct Flags {
    bool joinInMeravo = true;
    bool joinByBridge = true;
    bool meetingsEnabled = true;
    bool calendarIntegration = true;
    bool disableAllReminder = false;
    bool enableReminderForNoneMeravo = false;
    bool disableNonAcceptReminder = false;
    bool disableStartOnlineForOffline = true;
    bool operator==(const Flags&) const = default;
};

Flags Read(const CKelvoServiceProvider& p) {
    return {p.m_bJoinInMeravo,
            p.m_bJoinByBridge,
            p.m_bMeetingsEnabled,
            p.m_bCalendarIntegration,
            p.m_bDisableAllMeetingReminder,
            p.m_bEnableReminderForNoneMeravoMeeting,
            p.m_bDisableNonAcceptMeetingReminder,
            p.m_bDisableStartOnlineForOfflineMeeting};
}

// Lets gtest print a failed comparison as eight digits in member order; the defaults come out as
// 11110001.
void PrintTo(const Flags& f, std::ostream* os) {
    *os << f.joinInMeravo << f.joinByBridge << f.meetingsEnabled << f.calendarIntegration << f.disableAllReminder
        << f.enableReminderForNoneMeravo << f.disableNonAcceptReminder << f.disableStartOnlineForOffline;
}

struct ConfigCase {
    const char* name;
    const char16_t* key;
    std::optional<std::u16string> value;  // nullopt: not set
    Flags expected;
};

// Starts from the defaults, so a row names just the flag it changes and the comparison still
// proves that the other seven stayed put. The lambdas capture nothing, which lets them convert to
// a plain function pointer.
Flags With(void (*edit)(Flags&)) {
    Flags f;
    edit(f);
    return f;
}

// Words are compared without regard to case but with blanks kept, so a leading blank before
// BridgeOnly matches nothing. Meetings_Enabled is off for the values other than TRUE, even 1 or
// empty, whereas the other TRUE/FALSE keys keep their default unless the one word that flips them
// is found. The calendar type is read as a number with its base taken from the prefix: 000 and 0x0
// are zero and turn it off, 0x10 and -2 are not, and none has no digits and counts as zero. An
// empty calendar type counts as not set.
const ConfigCase kConfigCases[] = {
    {"nothing set", u"ConfMediaType", std::nullopt, Flags{}},
    {"bridge only, lower case", u"ConfMediaType", u"bridgeonly", With([](Flags& f) { f.joinInMeravo = false; })},
    {"meeting service only", u"ConfMediaType", u"MeravoOnly", With([](Flags& f) { f.joinByBridge = false; })},
    {"other media type", u"ConfMediaType", u"Both", Flags{}},
    {"media type with blanks", u"ConfMediaType", u" BridgeOnly", Flags{}},
    {"meetings TRUE mixed case", u"Meetings_Enabled", u"tRuE", Flags{}},
    {"meetings FALSE", u"Meetings_Enabled", u"FALSE", With([](Flags& f) { f.meetingsEnabled = false; })},
    {"meetings empty", u"Meetings_Enabled", u"", With([](Flags& f) { f.meetingsEnabled = false; })},
    {"meetings 1", u"Meetings_Enabled", u"1", With([](Flags& f) { f.meetingsEnabled = false; })},
    {"calendar 0", u"CalendarIntegrationType", u"0", With([](Flags& f) { f.calendarIntegration = false; })},
    {"calendar octal zero", u"CalendarIntegrationType", u"000", With([](Flags& f) { f.calendarIntegration = false; })},
    {"calendar hex zero", u"CalendarIntegrationType", u"0x0", With([](Flags& f) { f.calendarIntegration = false; })},
    {"calendar blanks then zero", u"CalendarIntegrationType", u"  0",
     With([](Flags& f) { f.calendarIntegration = false; })},
    {"calendar no digits", u"CalendarIntegrationType", u"none", With([](Flags& f) { f.calendarIntegration = false; })},
    {"calendar empty", u"CalendarIntegrationType", u"", Flags{}},
    {"calendar 1", u"CalendarIntegrationType", u"1", Flags{}},
    {"calendar negative", u"CalendarIntegrationType", u"-2", Flags{}},
    {"calendar hex 10", u"CalendarIntegrationType", u"0x10", Flags{}},
    {"all reminders off", u"DisableAllMeetingReminder", u"true",
     With([](Flags& f) { f.disableAllReminder = true; })},
    {"all reminders other", u"DisableAllMeetingReminder", u"yes", Flags{}},
    {"reminders for other meetings", u"EnableReminderForNoneMeravoMeeting", u"TRUE",
     With([](Flags& f) { f.enableReminderForNoneMeravo = true; })},
    {"no reminder unaccepted", u"DisableNonAcceptMeetingReminder", u"True",
     With([](Flags& f) { f.disableNonAcceptReminder = true; })},
    {"start online false lower", u"DisableStartOnlineForOfflineMeeting", u"false",
     With([](Flags& f) { f.disableStartOnlineForOffline = false; })},
    {"start online zero", u"DisableStartOnlineForOfflineMeeting", u"0", Flags{}},
};

class ConfigKeyTest : public BindingTest, public ::testing::WithParamInterface<ConfigCase> {};

}  // namespace

TEST_P(ConfigKeyTest, KeyAndValueGiveFlags) {
    const ConfigCase& c = GetParam();
    if (c.value)
        world.config().set(c.key, *c.value);
    connect();
    // This call reads the configuration into the flags, so it has to come before Read().
    ASSERT_NE(provider()->getConfigService(), nullptr);
    EXPECT_EQ(Read(*provider()), c.expected);
}

// Named by its case, so the test's name holds no raw bytes.
namespace {
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

INSTANTIATE_TEST_SUITE_P(Table, ConfigKeyTest, ::testing::ValuesIn(kConfigCases),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores here, so
                             // calendar 0 becomes calendar_0. Names must stay distinct after that
                             // replacement.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(BindingTest, MediaTypeFoundIsLogged) {
    world.config().set(u"ConfMediaType", u"BRIDGEONLY");
    connect();
    provider()->getConfigService();
    EXPECT_TRUE(logged(u"CKelvoServiceProvider::getConfigService: join in meravo, BridgeOnly is found."));
    EXPECT_FALSE(logged(u"MeravoOnly is found."));
}

TEST_F(BindingTest, WithoutFactoryOrServiceFlagsStayDefaultAndAnswersAreDefaults) {
    world.config().set(u"Meetings_Enabled", u"FALSE");
    world.config().set(u"DisableAllMeetingReminder", u"TRUE");
    world.config().set(DSReminderKey, DSReminderDisable);
    // The first pass hands over no factory; the second has one that does not offer the config
    // service. The values set above all differ from the defaults, so anything read from them would
    // show.
    for (bool withFactory : {false, true}) {
        SCOPED_TRACE(withFactory);
        if (withFactory) {
            world.withdrawService(RQFSolvane::ConfigService::typeName());
            connect();
        }
        EXPECT_EQ(provider()->getConfigService(), nullptr);
        EXPECT_EQ(Read(*provider()), Flags{});
        EXPECT_EQ(provider()->getUserSetting(DSReminderKey), u"");
        EXPECT_EQ(provider()->getCalendarIntegrationType(), -1);
        EXPECT_TRUE(provider()->getMeetingReminderFlag());
        EXPECT_TRUE(provider()->getDSReminderFlag());
        provider()->setCalendarIntegrationType(2);
        provider()->setUserSetting(DSReminderKey, DSReminderEnable);
    }
    EXPECT_EQ(world.calls().count("setConfig"), 0u);
}

TEST_F(BindingTest, FlagsAreReadOnceUntilResetAndReadAgainAfterIt) {
    connect();
    provider()->getConfigService();
    world.config().set(u"Meetings_Enabled", u"FALSE");
    provider()->getConfigService();
    EXPECT_TRUE(provider()->m_bMeetingsEnabled);

    provider()->ResetToDefaults();
    EXPECT_EQ(provider()->m_pServiceFactory, nullptr);
    connect();
    provider()->getConfigService();
    EXPECT_FALSE(provider()->m_bMeetingsEnabled);
}

TEST_F(BindingTest, ConfigServiceAppearingLaterIsFetchedThen) {
    world.withdrawService(RQFSolvane::ConfigService::typeName());
    world.config().set(u"ConfMediaType", u"MeravoOnly");
    connect();
    EXPECT_EQ(provider()->getConfigService(), nullptr);
    world.offerService(RQFSolvane::ConfigService::typeName());
    // The earlier failure is not remembered: the same factory is asked again, and the flags are
    // filled on this first success.
    EXPECT_NE(provider()->getConfigService(), nullptr);
    EXPECT_FALSE(provider()->m_bJoinByBridge);
}

TEST_F(BindingTest, MeetingFeatureOffNeedsBothSwitchesOffOrNoMeetingService) {
    struct Case {
        const char16_t* meetings;
        const char16_t* calendar;
        bool meetingService;
        bool off;
    };
    // nullptr leaves the key unset. One switch off is not enough, but a missing meeting service
    // is, even with both flags at their default of on.
    const Case cases[] = {
        {u"FALSE", u"0", true, true},
        {u"FALSE", u"1", true, false},
        {u"TRUE", u"0", true, false},
        {nullptr, nullptr, true, false},
        {nullptr, nullptr, false, true},
    };
    for (const Case& c : cases) {
        // A fresh block and world per row: the flags are read once.
        fw::World rowWorld;
        if (c.meetings)
            rowWorld.config().set(u"Meetings_Enabled", c.meetings);
        if (c.calendar)
            rowWorld.config().set(u"CalendarIntegrationType", c.calendar);
        if (!c.meetingService)
            rowWorld.withdrawService(RQFSolvane::MeetingService::typeName());
        provider()->ResetToDefaults();
        provider()->SetServiceFactory(&rowWorld.serviceFactory());
        EXPECT_EQ(provider()->isMeetingFeatureOff(), c.off)
            << (c.meetings ? "set" : "unset") << " " << c.meetingService;
        // rowWorld ends with this iteration, so the provider must let go of its factory here. The
        // reset before the row clears flags filled earlier.
        provider()->ResetToDefaults();
    }
}

TEST_F(BindingTest, CalendarIntegrationTypeIsWrittenUnderThePlainKeyAndReadBack) {
    world.config().set(u"CalendarIntegrationType", u"0");
    // With a user signed in a per-user key would be possible, so the write below proves that the
    // calendar type keeps the plain one.
    world.signedInUser("ana");
    connect();
    EXPECT_EQ(provider()->getCalendarIntegrationType(), 0);
    provider()->setCalendarIntegrationType(2);
    EXPECT_EQ(world.calls().last("setConfig"), "CalendarIntegrationType, 2");
    EXPECT_EQ(provider()->getCalendarIntegrationType(), 2);
    EXPECT_FALSE(provider()->m_bCalendarIntegration);  // as read at the first fill

    world.config().set(u"CalendarIntegrationType", u"");
    // Empty and unset both give -1, which keeps them apart from a stored 0. The value 0x3 is read
    // as hexadecimal.
    EXPECT_EQ(provider()->getCalendarIntegrationType(), -1);
    world.config().set(u"CalendarIntegrationType", u"0x3");
    EXPECT_EQ(provider()->getCalendarIntegrationType(), 3);
    world.config().unset(u"CalendarIntegrationType");
    EXPECT_EQ(provider()->getCalendarIntegrationType(), -1);
}

// ---- per-user settings ----

TEST_F(BindingTest, UserSettingPrefersTheUsersValueAndFallsBackToThePlainOne) {
    struct Case {
        std::optional<std::u16string> userValue;
        std::optional<std::u16string> plainValue;
        std::u16string expected;
    };
    // An empty user value counts as missing: in the second row the answer is plain, not the empty
    // text.
    const Case cases[] = {
        {u"mine", u"plain", u"mine"},
        {u"", u"plain", u"plain"},
        {std::nullopt, u"plain", u"plain"},
        {u"", std::nullopt, u""},
        {std::nullopt, std::nullopt, u""},
    };
    world.signedInUser("ana@corp");
    connect();
    for (const Case& c : cases) {
        // The rows share one world, so an absent value has to be removed or the previous row's
        // would remain.
        if (c.userValue)
            world.config().set(u"DSReminderKeyana@corp", *c.userValue);
        else
            world.config().unset(u"DSReminderKeyana@corp");
        if (c.plainValue)
            world.config().set(u"DSReminderKey", *c.plainValue);
        else
            world.config().unset(u"DSReminderKey");
        EXPECT_EQ(provider()->getUserSetting(DSReminderKey), c.expected);
    }
}

TEST_F(BindingTest, SetUserSettingWritesKeyFollowedByUserNameOnly) {
    world.signedInUser("bo.li");
    world.config().set(u"DSReminderKey", u"plain");
    connect();
    provider()->setUserSetting(DSReminderKey, DSReminderDisable);
    std::u16string value;
    ASSERT_TRUE(world.config().get(u"DSReminderKeybo.li", value));
    EXPECT_EQ(value, u"DSReminderDisable");
    ASSERT_TRUE(world.config().get(u"DSReminderKey", value));
    EXPECT_EQ(value, u"plain");
    EXPECT_FALSE(provider()->getDSReminderFlag());
}

TEST_F(BindingTest, SetUserSettingWithoutUserNameWritesNothing) {
    world.config().set(u"DSReminderKey", u"plain");
    connect();
    // With an empty name the key would be the plain DSReminderKey, the fallback for users without
    // a value of their own, so nothing may be written.
    provider()->setUserSetting(DSReminderKey, DSReminderDisable);
    EXPECT_EQ(world.calls().count("setConfig"), 0u);
    std::u16string value;
    ASSERT_TRUE(world.config().get(u"DSReminderKey", value));
    EXPECT_EQ(value, u"plain");
    EXPECT_TRUE(logged(u"no user name"));
    EXPECT_TRUE(logged(u"CKelvoServiceProvider::getKelvoUserName(), pClientUser == NULL"));
}

TEST_F(BindingTest, MeetingReminderFlagFromUserSettingOrAdministratorDefault) {
    struct Case {
        std::optional<std::u16string> userValue;
        bool disableAll;
        bool expected;
    };
    // The user's setting wins over the administrator's: Enable holds even with
    // DisableAllMeetingReminder on. Of the stored texts here only Disable, in whatever case, turns
    // reminders off, so even the text anything counts as on. Without a setting the administrator's
    // value decides.
    const Case cases[] = {
        {std::nullopt, false, true},
        {std::nullopt, true, false},
        {u"MeetingActReminderEnable", true, true},
        {u"meetingactreminderDISABLE", false, false},
        {u"anything", true, true},
    };
    for (const Case& c : cases) {
        fw::World rowWorld;
        rowWorld.signedInUser("ana");
        if (c.disableAll)
            rowWorld.config().set(u"DisableAllMeetingReminder", u"TRUE");
        if (c.userValue)
            rowWorld.config().set(u"DMeetingActReminderKeyana", *c.userValue);
        provider()->ResetToDefaults();
        provider()->SetServiceFactory(&rowWorld.serviceFactory());
        EXPECT_EQ(provider()->getMeetingReminderFlag(), c.expected);
        provider()->ResetToDefaults();
    }
    // The last row's reset left the provider without a factory; this connects it to the fixture's
    // world.
    connect();
    world.signedInUser("ana");
    world.config().set(u"DMeetingActReminderKeyana", u"MeetingActReminderEnable");
    provider()->getMeetingReminderFlag();
    EXPECT_TRUE(logged(u"CKelvoServiceProvider::getMeetingReminderFlag value=MeetingActReminderEnable"));
}

TEST_F(BindingTest, DSReminderFlagIsFalseOnlyForDisable) {
    world.signedInUser("ana");
    connect();
    EXPECT_TRUE(provider()->getDSReminderFlag());
    // An empty value falls through to the plain key, which is not set here, so the answer is the
    // default, on.
    for (auto [value, expected] : {std::pair{u"DSReminderEnable", true}, std::pair{u"dsreminderdisable", false},
                                   std::pair{u"", true}}) {
        world.config().set(u"DSReminderKeyana", value);
        EXPECT_EQ(provider()->getDSReminderFlag(), expected);
    }
}

TEST_F(BindingTest, UserNameComesFromTheContactServiceEachTime) {
    connect();
    EXPECT_EQ(provider()->getKelvoUserName(), "");
    world.signedInUser("ana");
    EXPECT_EQ(provider()->getKelvoUserName(), "ana");
    // Neither the name nor the service is held on to: withdrawing the service empties the answer
    // at the next call.
    world.withdrawService(RQFSolvane::ContactService::typeName());
    EXPECT_EQ(provider()->getKelvoUserName(), "");
    EXPECT_TRUE(logged(u"CKelvoServiceProvider::getKelvoUserName(), pService == NULL"));
}
