// The account dialog outside DPL mode, driven through its windows: which state it opens in, what each user action
// does there (the state it leaves, what it shows, which buttons it offers, what it asks of the framework).
#include "FreedHeapWatch.h"
#include "account_dialog_fixture.h"

using namespace accountdlg;

namespace {
const char kNewSite[] = "Click here to specify a new site.";
}

TEST_F(AccountDialogTest, WithoutAnAccountTheDialogOpensToAddASite) {
    signIn();
    run({});
    ASSERT_FALSE(views.empty());
    const View& v = views[0];
    EXPECT_EQ(v.state, "add") << describe(v);
    EXPECT_EQ(v.site, kNewSite);
    EXPECT_TRUE(v.userShown);
    EXPECT_EQ(v.buttons, "E--E");  // nothing listed to edit or delete
    EXPECT_EQ(av::ListEntries().size(), 0u);  // read after the dialog closed
}

TEST_F(AccountDialogTest, AddingASiteAsksTheFrameworkAndItsAnswerClosesTheDialog) {
    signIn();
    run({
        [] { av::Type(av::kSiteEdit, u"HTTPS://acme .Meravo.com//"); },
        [] { av::Type(av::kUserName, u"  ann "); },
        [] { av::Type(av::kPassword, u" s3cret "); },
        [] { av::Click(av::kOK); },
    });
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views[1].state, "add");
    EXPECT_FALSE(views[4].open) << describe(views[4]);  // the framework answered within the loop
    // The scheme, the trailing slashes and the spaces go; the user name and password are trimmed.
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"), "acme.Meravo.com, ann, " + digest("s3cret"));
    ASSERT_EQ(world().meetingAccounts().size(), 1u);
    EXPECT_EQ(world().meetingAccounts()[0].siteUrl, "acme.Meravo.com");
}

TEST_F(AccountDialogTest, NoPlainCopyOfATypedPasswordIsFreedUnwiped) {
    signIn();
    // Refused, so that the stand-in's own account store (the framework's side) keeps no copy of it.
    world().answers().set("MeetingAccountService::setMeetingAccount", 0);
    freedheap::Watch("pw-7c1e5a9d3b8f2640");
    run({
        [] { av::Type(av::kSiteEdit, u"acme.meravo.com"); },
        [] { av::Type(av::kUserName, u"ann"); },
        [] { av::Type(av::kPassword, u"  pw-7c1e5a9d3b8f2640 "); },
        [] { av::Click(av::kOK); },
    });
    freedheap::Watch(nullptr);
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"), "acme.meravo.com, ann, " + digest("pw-7c1e5a9d3b8f2640"));
    EXPECT_EQ(freedheap::FreedWithSecret(), 0);
}

TEST_F(AccountDialogTest, AddChecksWhatWasTypedBeforeAnythingIsSent) {
    struct Case {
        const char16_t* site;
        const char16_t* user;
        const char16_t* password;
        const char* message;
    };
    const std::u16string fullUser(64, u'u');
    const Case cases[] = {
        {u"Click here to specify a new site.", u"ann", u"pw",
         "The Meravo site URL you entered is not valid. Verify the URL and then try again."},
        {u"", u"ann", u"pw", "Enter a valid Meravo site."},
        {u"acme", u"ann", u"pw", "The Meravo site URL you entered is not valid. Verify the URL and then try again."},
        {u"my_site.meravo.com", u"ann", u"pw", "The site name cannot include '_' character."},
        {u"acme.meravo.com", u"", u"pw", "Enter your username."},
        {u"acme.meravo.com", u"ann", u"   ", "Enter your password."},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        run({
            [&] { av::Type(av::kSiteEdit, c.site); },
            [&] { av::Type(av::kUserName, c.user); },
            [&] { av::Type(av::kPassword, c.password); },
            [] { av::Click(av::kOK); },
        });
        ASSERT_EQ(views.size(), 5u);
        const View& v = views[4];
        EXPECT_TRUE(v.open);
        EXPECT_EQ(v.message, c.message) << describe(v);
        EXPECT_EQ(v.buttons.substr(0, 1), "E");  // the busy phase ended
        EXPECT_EQ(count("MeetingAccountService::setMeetingAccount"), 0u);
    }
    // The layout's limits stop typing at 64 and 32 characters, and those lengths are taken.
    run({
        [] { av::Type(av::kSiteEdit, u"acme.meravo.com"); },
        [&] { av::Type(av::kUserName, fullUser + u"x"); },
        [] { av::Type(av::kPassword, u"12345678901234567890123456789012x"); },
        [] { av::Click(av::kOK); },
    });
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"),
              "acme.meravo.com, " + std::string(64, 'u') + ", " + digest("12345678901234567890123456789012"));
}

TEST_F(AccountDialogTest, WithADefaultAccountTheDialogOpensOnItsSiteToChoose) {
    world().meetingAccounts({Account("acme.meravo.com/sub", "ann", "pw"), Account("zeta.meravo.com", "bo", "pw2")});
    world().meetingAccountUsable(true);
    signIn();
    run({});
    const View& v = views[0];
    EXPECT_EQ(v.state, "choice") << describe(v);
    EXPECT_EQ(v.site, "acme.meravo.com");  // shown up to its first "/"
    EXPECT_TRUE(v.siteReadOnly);
    EXPECT_FALSE(v.userShown);
    EXPECT_EQ(v.buttons, "EEEE");
}

TEST_F(AccountDialogTest, ChoiceSetsTheChosenAccountWithItsStoredCredentials) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw"), Account("zeta.meravo.com", "bo", "pw2")});
    world().meetingAccountUsable(true);
    signIn();
    world().answers().set("MeetingAccountService::setMeetingAccount", 0);
    world().answers().set("MeetingAccountService::getLastErrorCode", 1);
    run({
        [] { av::Pick(1); },
        [] { av::Click(av::kOK); },
    });
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[1].site, "zeta.meravo.com");
    EXPECT_EQ(views[1].state, "choice");
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"), "zeta.meravo.com, bo, " + digest("pw2"));
    // The refusal shows its message; the site can be chosen again.
    EXPECT_EQ(views[2].state, "choice") << describe(views[2]);
    EXPECT_EQ(views[2].message, "Cannot connect to the Meravo meeting server. Try again later.");
    EXPECT_TRUE(views[2].siteEnabled);
    EXPECT_EQ(views[2].buttons, "EEEE");

    // The error is kept for the site and shown again when it is shown.
    world().answers().unset("MeetingAccountService::setMeetingAccount");
    run({
        [] { av::Pick(0); },
        [] { av::Pick(1); },
        [] { av::Click(av::kOK); },
    });
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[1].message, "");
    EXPECT_EQ(views[2].message, "Cannot connect to the Meravo meeting server. Try again later.");
    EXPECT_FALSE(views[3].open);
}

TEST_F(AccountDialogTest, DeleteAsksFirstAndOnlyYesDeletes) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw")});
    world().meetingAccountUsable(true);
    signIn();
    run({
        [] { av::Click(av::kDelete); },
        [] { av::ClickPrompt(av::kNo); },
        [] { av::Click(av::kDelete); },
        [] { av::Prompt()->SendMessage(WM_CLOSE); },  // the prompt's close box counts as No
        [] { av::Click(av::kDelete); },
        [] { av::ClickPrompt(av::kYes); },
    });
    ASSERT_EQ(views.size(), 7u);
    EXPECT_EQ(views[1].state, "busy") << describe(views[1]);  // the prompt is up over the waiting dialog
    EXPECT_EQ(views[2].state, "choice") << describe(views[2]);
    EXPECT_EQ(views[2].buttons, "EEEE");
    EXPECT_EQ(views[4].state, "choice");
    EXPECT_FALSE(views[6].open);  // Yes deletes and closes without waiting for the framework
    EXPECT_EQ(count("MeetingAccountService::deleteMeetingAccount"), 1u);
    EXPECT_EQ(calls("MeetingAccountService::deleteMeetingAccount"), "acme.meravo.com");
    EXPECT_TRUE(world().meetingAccounts().empty());
}

TEST_F(AccountDialogTest, EditTakesNewCredentialsForTheShownSite) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw")});
    world().meetingAccountUsable(true);
    signIn();
    world().answers().set("MeetingAccountService::setMeetingAccount", 0);
    world().answers().set("MeetingAccountService::getLastErrorCode", 9);
    run({
        [] { av::Click(av::kEdit); },
        [] { av::Key(u'\r'); },  // Enter is OK here
        [] { av::Type(av::kUserName, u" bob "); },
        [] { av::Type(av::kPassword, u" new "); },
        [] { av::Key(u'\r'); },
        [] { av::Key(u'x'); },  // typing again clears the message
    });
    ASSERT_EQ(views.size(), 7u);
    EXPECT_EQ(views[1].state, "edit") << describe(views[1]);
    EXPECT_EQ(views[1].site, "acme.meravo.com");
    EXPECT_EQ(views[1].userName, "");  // emptied even though the account has one
    EXPECT_EQ(views[1].buttons, "E--E");
    EXPECT_EQ(views[2].message, "Enter your username.");
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"), "acme.meravo.com, bob, " + digest("new"));
    EXPECT_EQ(views[5].message, "Your Meravo meeting host account is required for the meeting service.");
    EXPECT_EQ(views[5].userName, " bob ");  // kept for another try
    EXPECT_EQ(views[5].state, "edit");
    EXPECT_EQ(views[6].message, "");
}

TEST_F(AccountDialogTest, CancelEscapeAndEnterByState) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw")});
    world().meetingAccountUsable(true);
    signIn();
    // Enter in the choice state acts only while the site edit has the focus.
    run({
        [] { ::SetFocus(av::Dialog()->GetDlgItem(av::kCancel)->GetHWND()); },
        [] { av::Dialog()->SendMessage(WM_CHAR, u'\r'); },
    });
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[2].state, "choice");
    EXPECT_EQ(count("MeetingAccountService::setMeetingAccount"), 0u);

    // With the focus in the site edit, Enter is OK.
    run({[] { av::Dialog()->GetDlgItem(av::kSiteEdit)->SetFocus(); }, [] { av::Key(u'\r'); }});
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"), "acme.meravo.com, ann, " + digest("pw"));
    EXPECT_FALSE(views[2].open);

    run({[] { av::Key(27); }});
    EXPECT_FALSE(views[1].open);
    run({[] { av::Click(av::kEdit); }, [] { av::Key(27); }});
    EXPECT_FALSE(views[2].open);
    run({[] { av::Click(av::kEdit); }, [] { av::Click(av::kCancel); }});
    EXPECT_FALSE(views[2].open);
    EXPECT_EQ(count("MeetingAccountService::setMeetingAccount"), 1u);
    EXPECT_EQ(count("MeetingAccountService::deleteMeetingAccount"), 0u);
}

TEST_F(AccountDialogTest, TypeAheadMovesBetweenSitesOfOneLetter) {
    world().meetingAccounts({Account("alpha.meravo.com", "a", "p"), Account("beta.meravo.com", "b", "p"),
                             Account("Apex.meravo.com", "c", "p"), Account("9lives.meravo.com", "d", "p")});
    world().meetingAccountUsable(true);
    signIn();
    auto focusSite = [] { av::Dialog()->GetDlgItem(av::kSiteEdit)->SetFocus(); };
    run({
        [=] { focusSite(); av::Key(u'b'); },
        [] { av::Key(u'A'); },
        [] { av::Key(u'a'); },
        [] { av::Key(u'a'); },
        [] { av::Key(u'9'); },
        [] { av::Key(u'z'); },
    });
    ASSERT_EQ(views.size(), 7u);
    EXPECT_EQ(views[0].site, "alpha.meravo.com");
    EXPECT_EQ(views[1].site, "beta.meravo.com");
    EXPECT_EQ(views[2].site, "alpha.meravo.com");
    EXPECT_EQ(views[3].site, "Apex.meravo.com");
    EXPECT_EQ(views[4].site, "alpha.meravo.com");
    EXPECT_EQ(views[5].site, "alpha.meravo.com");  // a digit finds nothing
    EXPECT_EQ(views[6].site, "alpha.meravo.com");
}

TEST_F(AccountDialogTest, TheDropListSwitchesBetweenChoosingAndAdding) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw")});
    world().meetingAccountUsable(true);
    signIn();
    run({
        [] { av::Pick(1); },  // the new-site entry
        [] { av::Pick(1); },  // again, in the add state: the text is selected, the state stays
        [] { av::Pick(0); },  // a listed site: back to choosing
    });
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[1].state, "add") << describe(views[1]);
    EXPECT_EQ(views[1].site, kNewSite);
    EXPECT_EQ(views[2].state, "add");
    EXPECT_EQ(views[3].state, "choice") << describe(views[3]);
    EXPECT_EQ(views[3].site, "acme.meravo.com");
    EXPECT_EQ(av::ListEntries(), std::vector<std::string>{});
}

TEST_F(AccountDialogTest, AddOnAListedSiteUsesThatAccount) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw"), Account("zeta.meravo.com", "bo", "pw2")});
    world().meetingAccountUsable(true);
    signIn();
    run({
        [] { av::Pick(2); },
        [] { av::Type(av::kSiteEdit, u"zeta.meravo.com"); },
        [] { av::Click(av::kOK); },
    });
    ASSERT_EQ(views.size(), 4u);
    EXPECT_FALSE(views[2].userShown);  // a listed site keeps its stored credentials
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"), "zeta.meravo.com, bo, " + digest("pw2"));
    EXPECT_FALSE(views[3].open);

    // OK on the default account without a recorded error closes at once; its display name alone is refused.
    run({[] { av::Pick(2); }, [] { av::Type(av::kSiteEdit, u"zeta"); }, [] { av::Click(av::kOK); }});
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[3].message, "The Meravo site URL you entered is not valid. Verify the URL and then try again.");
    const size_t sets = count("MeetingAccountService::setMeetingAccount");
    run({[] { av::Pick(2); }, [] { av::Type(av::kSiteEdit, u"zeta.meravo.com"); }, [] { av::Click(av::kOK); }});
    EXPECT_FALSE(views[3].open);
    EXPECT_EQ(count("MeetingAccountService::setMeetingAccount"), sets);  // zeta is the default account now
}

TEST_F(AccountDialogTest, AFailedAddShowsTheCodesMessageAndCodeSixHidesTheUserFields) {
    struct Case {
        int code;
        const char* text;
        const char* message;
        bool userShown;
    };
    const Case cases[] = {
        {6, "", "The Meravo site URL is not valid. Verify the URL and then try again.", false},
        {12, "", "The username or password is not correct.", true},
        {28, "rapi.v1 - Site is closed", "Site is closed", true},
        {5, "", "", true},
    };
    signIn();
    world().answers().set("MeetingAccountService::setMeetingAccount", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        world().answers().set("MeetingAccountService::getLastErrorCode", c.code);
        accounts().lastErrorText(c.text);
        run({
            [] { av::Type(av::kSiteEdit, u"acme.meravo.com"); },
            [] { av::Type(av::kUserName, u"ann"); },
            [] { av::Type(av::kPassword, u"pw"); },
            [] { av::Click(av::kOK); },
        });
        ASSERT_EQ(views.size(), 5u);
        EXPECT_TRUE(views[4].open);
        EXPECT_EQ(views[4].message, c.message) << describe(views[4]);
        EXPECT_EQ(views[4].userShown, c.userShown);
        EXPECT_TRUE(views[4].siteEnabled);
        // A refusal also turns the page's account button off until the page is filled again.
        ASSERT_NE(accountButton(m_page), nullptr);
        EXPECT_FALSE(accountButton(m_page)->IsWindowEnabled());
    }
}

// What the buttons offer for the shown account: Edit only with credentials, Delete only when deletable; Edit
// hidden too for an account with neither.
TEST_F(AccountDialogTest, ButtonsFollowTheShownAccount) {
    struct Case {
        const char* name;
        bool credentials;
        bool deletable;
        int sso;
        bool dpl;
        const char* buttons;  // OK, Edit, Delete, Cancel
    };
    const Case cases[] = {
        {"credentials, deletable", true, true, 0, false, "EEEE"},
        {"credentials, kept", true, false, 0, false, "EEdE"},
        {"no credentials, deletable", false, true, 0, false, "EdEE"},
        {"no credentials, kept", false, false, 0, false, "E-dE"},
        {"single sign-on, deletable", false, true, 1, true, "EdEE"},
        {"single sign-on with credentials", true, true, 1, true, "EdEE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::MeetingAccountInfo a = Account("acme.meravo.com", "ann", "pw", c.sso);
        a.hasCredentials = c.credentials;
        a.deletable = c.deletable;
        world().meetingAccounts({a});
        world().meetingAccountUsable(false);
        world().config().set(u"PresenceServerType", c.dpl ? u"Other" : u"Meravo");
        if (!tab) {
            signIn(c.dpl);
        } else {
            client.optionsWindow().cancel(tab.get());
            m_page = nullptr;
            client.signOut();
            client.signIn();
            client.pumpUntilIdle();
        }
        run({});
        ASSERT_FALSE(views.empty());
        EXPECT_EQ(views[0].state, "choice") << describe(views[0]);
        EXPECT_EQ(views[0].buttons, c.buttons);
    }
}
