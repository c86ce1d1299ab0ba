// The meeting-account controller: the per-site error record kept from the framework's answers, the hidden sign-on
// window, the service wrappers and who hears each answer.
#include "account_fixture.h"

using namespace account_test;

namespace {

// The zeroed buffer makes a failed call return an empty string; a text longer than 63 characters
// is cut.
std::u16string WindowText(HWND hwnd) {
    WCHAR text[64] = {};
    GetWindowTextW(hwnd, text, 64);
    return text;
}

std::u16string ClassName(HWND hwnd) {
    WCHAR text[64] = {};
    GetClassNameW(hwnd, text, 64);
    return text;
}

}  // namespace

// Two sites fail, one of them twice, and then a.example succeeds. The success must remove that
// entry alone, which makes b.example the first site.
TEST_F(AccountTest, FailedVerificationsAreKeptPerSiteUntilASuccess) {
    signIn();
    failVerification("a.example", 7);
    failVerification("b.example", 3);
    failVerification("a.example", 9);  // the newer code replaces the older, the site keeps its place

    int code = 0;
    ASSERT_TRUE(record()->GetRecord(u"a.example", code));
    EXPECT_EQ(code, 9);
    ASSERT_TRUE(record()->GetRecord(u"b.example", code));
    EXPECT_EQ(code, 3);
    EXPECT_EQ(record()->GetFirstSite(), u"a.example");

    events.setMeetingAccount(true, "a.example");
    pump();
    EXPECT_FALSE(record()->GetRecord(u"a.example", code));
    EXPECT_EQ(record()->GetFirstSite(), u"b.example");
}

// Lookup has to match the whole site, character for character. A change of case, a missing last
// letter, an added slash and an empty site must all miss.
TEST_F(AccountTest, SitesAreComparedExactly) {
    struct Case {
        const char16_t* asked;
        bool found;
    };
    signIn();
    failVerification("Site.example", 4);
    const Case cases[] = {{u"Site.example", true}, {u"site.example", false}, {u"Site.exampl", false},
                          {u"Site.example/", false}, {u"", false}};
    for (const Case& c : cases) {
        // Names the case in a failure message. Copying the 16-bit characters into a narrow string
        // works because these sites are plain ASCII.
        SCOPED_TRACE(std::string(c.asked, c.asked + std::char_traits<char16_t>::length(c.asked)));
        // Starting from -1 shows whether a failed lookup wrote to the code.
        int code = -1;
        EXPECT_EQ(record()->GetRecord(c.asked, code), c.found);
        EXPECT_EQ(code, c.found ? 4 : -1);  // untouched when there is no entry
    }

    failVerification("site.example", 5);  // a second entry, not an update of the first
    int code = 0;
    ASSERT_TRUE(record()->GetRecord(u"Site.example", code));
    EXPECT_EQ(code, 4);
    ASSERT_TRUE(record()->GetRecord(u"site.example", code));
    EXPECT_EQ(code, 5);
}

TEST_F(AccountTest, EmptyRecordHasNoFirstSite) {
    EXPECT_EQ(record()->GetFirstSite(), u"");
    record()->RemoveRecord(u"none.example");  // nothing to remove is no fault
    EXPECT_EQ(record()->GetFirstSite(), u"");
}

// The two bytes C3 A9 must become the one character U+00E9, or the lookup by the wide name would
// miss.
TEST_F(AccountTest, SiteIsRecordedInItsWideForm) {
    signIn();
    // The literal is split after \xA9 because the next letter, a, is also a hexadecimal digit and
    // would be read as part of the escape.
    failVerification("s\xC3\xA9" "ance.example", 2);  // UTF-8 from the framework
    int code = 0;
    EXPECT_TRUE(record()->GetRecord(u"s\u00E9ance.example", code));
}

TEST_F(AccountTest, DeletingAnAccountForgetsItsErrorAndAsksTheService) {
    signIn();
    failVerification("a.example", 7);
    failVerification("b.example", 8);
    // The failures above may have told the listener too; clearing leaves just what the deletion
    // brings.
    listener.told.clear();

    controller->DeleteMeetingAccount("a.example");
    // These checks come before pump, so the entry must be gone as soon as the call returns,
    // without waiting for the service's answer.
    int code = 0;
    EXPECT_FALSE(record()->GetRecord(u"a.example", code));
    EXPECT_TRUE(record()->GetRecord(u"b.example", code));
    EXPECT_EQ(world.calls().last("MeetingAccountService::deleteMeetingAccount"), "a.example");

    pump();  // the service's answer
    EXPECT_EQ(listener.told, std::vector<bool>{false});
}

// Signing out clears the errors but must leave the hidden window alive, and the next sign-in must
// use that same window again rather than create a second one.
TEST_F(AccountTest, SignOutEmptiesTheRecordAndKeepsTheSignOnWindow) {
    signIn();
    HWND window = controller->m_hSSOWnd;
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(WindowText(window), u"SSODlg");
    EXPECT_EQ(ClassName(window), u"SSODlg");
    EXPECT_FALSE(IsWindowVisible(window));
    // Gives the record an entry, so that finding it empty after the sign-out proves something.
    failVerification("a.example", 7);

    controller->loggedOut();
    pump();
    EXPECT_EQ(record()->GetFirstSite(), u"");
    EXPECT_TRUE(IsWindow(window));

    controller->loggedIn();
    // An equal handle shows that loggedIn kept the window.
    EXPECT_EQ(controller->m_hSSOWnd, window);
}

// Of the four events only three may reach the listener: a success, a failure and a deletion. Each
// is told as false, the success included, so the flag does not carry the outcome of the answer.
TEST_F(AccountTest, EveryAnswerReachesTheToolbarListeners) {
    signIn();
    listener.told.clear();
    events.setMeetingAccount(true, "a.example");
    events.setMeetingAccount(false, "a.example");
    events.delMeetingAccount("a.example");
    events.isSSOSite("a.example", 1);  // a site check is the dialog's business only
    pump();
    EXPECT_EQ(listener.told, (std::vector<bool>{false, false, false}));
}

TEST_F(AccountTest, AnswerReadsTheServicesLastError) {
    signIn();
    // Drops the calls made during sign-in, so the counts below belong to this one answer. Code and
    // text must each be read exactly once.
    world.calls().clear();
    world.meetingAccountService().lastErrorText("bad password");
    failVerification("a.example", 12);
    EXPECT_EQ(world.calls().count("MeetingAccountService::getLastErrorCode"), 1u);
    EXPECT_EQ(world.calls().count("MeetingAccountService::getLastErrorText"), 1u);
}

// Checks each wrapper by what it returns or by the call the service recorded, with the arguments
// in their order.
TEST_F(AccountTest, WrappersPassTheirArgumentsToTheService) {
    signIn();
    world.meetingAccounts({{"one.example", "ann"}, {"two.example", "bo"}});
    // The answer 2 is set for the service as a whole, yet it shows only for other.example:
    // one.example is in the account list and gives 0.
    world.answers().set("MeetingAccountService::isSSOSite", 2);

    EXPECT_TRUE(controller->IsMeetingAccountServiceAvailable());
    ASSERT_TRUE(controller->GetDefaultMeetingAccount());
    EXPECT_EQ(controller->GetDefaultMeetingAccount()->getSiteURL(), "one.example");
    // Indexes start at 0, so with two accounts 1 is the last one and 2 must give null.
    ASSERT_TRUE(controller->GetMeetingAccount(1));
    EXPECT_EQ(controller->GetMeetingAccount(1)->getUserName(), "bo");
    EXPECT_FALSE(controller->GetMeetingAccount(2));
    EXPECT_EQ(controller->IsSSOSite("other.example"), 2);
    EXPECT_EQ(controller->IsSSOSite("one.example"), 0);  // a listed password account

    // The call record holds a secret in the form secretText gives it, so the expected text is
    // built with the same function. The secret's real value is compared separately through
    // lastSecretIs.
    const auto digest = &fw::MeetingAccountServiceStandIn::secretText;
    controller->SetSSOTicket("sso.example", "ann", "T-1", 3600);
    EXPECT_EQ(world.calls().last("MeetingAccountService::setSSOTicket"), "sso.example, ann, " + digest("T-1") + ", 3600");
    EXPECT_TRUE(world.meetingAccountService().lastSecretIs("setSSOTicket", "T-1"));

    auto password = std::make_shared<rqf::SecureString>(std::string("pw"));
    controller->SetMeetingAccount("three.example", "cy", password);
    EXPECT_EQ(world.calls().last("MeetingAccountService::setMeetingAccount"), "three.example, cy, " + digest("pw"));
    EXPECT_TRUE(world.meetingAccountService().lastSecretIs("setMeetingAccount", "pw"));

    controller->ShowMeetNowOptions();
    EXPECT_EQ(world.calls().count("MeetingSessionService::showMeetNowOptions"), 1u);
}

// Every wrapper must cope with a null service: queries return null, false, 0 or the site answer 2,
// and the calls that change something return without reaching the service.
TEST_F(AccountTest, WithoutAServiceTheWrappersAnswerNothing) {
    // Has to be set before signIn, after which the controller's service pointer is expected to be
    // null.
    world.answers().set("MeetingService::getMeetingAccountService", 0);
    signIn();
    // Stops the test here if a service was found after all, since the checks below would then
    // prove nothing.
    ASSERT_FALSE(controller->m_spMeetingAccountService);

    auto password = std::make_shared<rqf::SecureString>(std::string("pw"));
    EXPECT_FALSE(controller->IsMeetingAccountServiceAvailable());
    EXPECT_FALSE(controller->GetDefaultMeetingAccount());
    EXPECT_FALSE(controller->GetMeetingAccount(0));
    EXPECT_EQ(controller->IsSSOSite("a.example"), 2);  // not known
    EXPECT_EQ(controller->GetMeetingAccountCount(), 0);
    EXPECT_FALSE(controller->IsAccountReady());
    EXPECT_FALSE(controller->CheckSSOSite("a.example"));
    controller->SetMeetingAccount("a.example", "ann", password);
    controller->SetSSOTicket("a.example", "ann", "T", 1);
    controller->DeleteMeetingAccount("a.example");
    // A count of 0 shows that the password was not passed on.
    EXPECT_EQ(world.calls().count("MeetingAccountService::setMeetingAccount"), 0u);

    // An answer that still comes keeps the record with code 0.
    controller->OnSetMeetingAccount(false, "a.example", nullptr);
    // Starts at -1 so that the 0 checked below must have come from the record.
    int code = -1;
    EXPECT_TRUE(record()->GetRecord(u"a.example", code));
    EXPECT_EQ(code, 0);
}
