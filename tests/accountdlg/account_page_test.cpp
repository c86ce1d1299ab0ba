// The "Meetings" page of the host's options window, and the account dialog's life around sign-out and late
// answers.
#include "account_dialog_fixture.h"

#include "fw/Events.h"

using namespace accountdlg;

namespace {

struct Summary {
    std::string intro, site, user, password;
    bool introShown = false, siteShown = false, userShown = false, setupShown = false, editShown = false,
         reminderShown = false, linkShown = false, editEnabled = false;
    int editTop = 0;
};

// A control that does not exist reads as empty text and as hidden, so an EXPECT_FALSE on
// visibility also passes when the page has no such control. The page itself must not be null.
Summary ReadPage(QZ::CTklWin* page) {
    Summary s;
    auto text = [&](int id) { return page->GetDlgItem(id) ? av::Utf8(page->GetDlgItem(id)->GetText()) : ""; };
    auto shown = [&](int id) { return page->GetDlgItem(id) && page->GetDlgItem(id)->IsWindowVisible() != FALSE; };
    s.intro = text(31053);
    s.site = text(31056);
    s.user = text(31058);
    s.password = text(31057);
    s.introShown = shown(31053);
    s.siteShown = shown(31056);
    s.userShown = shown(31058);
    s.setupShown = shown(20134);
    s.editShown = shown(31013);
    s.reminderShown = shown(50215);
    s.linkShown = shown(50251);
    // GetWindowRect gives screen coordinates, so editTop can only be compared between openings
    // that put the page at the same place. Without the control, editEnabled stays false and
    // editTop stays 0.
    if (QZ::CTklWin* edit = page->GetDlgItem(31013)) {
        s.editEnabled = edit->IsWindowEnabled();
        RECT rc{};
        edit->GetWindowRect(&rc);
        s.editTop = rc.top;
    }
    return s;
}

}  // namespace

// Takes the page through four states: no account, a listed but unusable one, a usable one, and one
// without credentials. Each state is set while the page is closed, and each opening is cancelled
// before the next, so every reading comes from a newly opened page.
TEST_F(AccountDialogTest, PageShowsTheDefaultAccountOrAnInvitation) {
    signIn();
    QZ::CTklWin* page = openPage();
    ASSERT_NE(page, nullptr);
    Summary none = ReadPage(page);
    EXPECT_TRUE(none.introShown);
    EXPECT_EQ(none.intro, "Add your Meravo account to create, start, and join meetings from " +
                              av::Utf8(client.runtime().GetProductName()) + ".");
    EXPECT_TRUE(none.setupShown);
    EXPECT_FALSE(none.editShown);
    EXPECT_FALSE(none.siteShown);
    EXPECT_TRUE(none.reminderShown);
    EXPECT_FALSE(none.linkShown);
    client.optionsWindow().cancel(tab.get());

    // A listed account that is not ready yet still gets the invitation.
    world().meetingAccounts({Account("acme.meravo.com/path", "ann", "pw")});
    page = openPage();
    Summary notReady = ReadPage(page);
    EXPECT_TRUE(notReady.introShown);
    EXPECT_TRUE(notReady.setupShown);
    EXPECT_FALSE(notReady.editShown);
    EXPECT_FALSE(notReady.siteShown);
    client.optionsWindow().cancel(tab.get());

    // The listed account is unchanged. Only its usability flips, so that alone turns the
    // invitation into the account view.
    world().meetingAccountUsable(true);
    page = openPage();
    Summary with = ReadPage(page);
    EXPECT_FALSE(with.introShown);
    // The account was listed as acme.meravo.com/path: the page shows the host and drops the path.
    EXPECT_EQ(with.site, "acme.meravo.com");
    EXPECT_EQ(with.user, "ann");
    EXPECT_EQ(with.password, "**********");  // never the password
    EXPECT_TRUE(with.userShown);
    EXPECT_TRUE(with.editShown);
    EXPECT_TRUE(with.linkShown);
    client.optionsWindow().cancel(tab.get());

    // Without credentials only the site row shows, and Edit account sits 57 pixels higher.
    fw::MeetingAccountInfo sso = Account("sso.meravo.com", "", "", 1);
    world().meetingAccounts({sso});
    page = openPage();
    Summary ssoView = ReadPage(page);
    EXPECT_TRUE(ssoView.siteShown);
    EXPECT_FALSE(ssoView.userShown);
    EXPECT_EQ(with.editTop - ssoView.editTop, 57);
}

TEST_F(AccountDialogTest, ReminderSettingIsWrittenOnApplyAndOkOnlyWhenItChanged) {
    signIn();
    auto stored = [&]() -> std::string {
        std::string value;
        for (const fw::Call& c : world().calls().of("ConfigService::setConfig"))
            if (c.args.size() > 1 && c.args[0] == "DMeetingActReminderKeyana@corp.example")
                value = c.args[1];
        return value;
    };
    auto writes = [&] {
        size_t n = 0;
        for (const fw::Call& c : world().calls().of("ConfigService::setConfig"))
            n += !c.args.empty() && c.args[0] == "DMeetingActReminderKeyana@corp.example";
        return n;
    };
    QZ::CTklWin* page = openPage();
    ASSERT_NE(page, nullptr);
    QZ::CTklWin* box = page->GetDlgItem(50215);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCheck(), 1);  // reminders are on by default
    client.optionsWindow().apply(tab.get());
    EXPECT_EQ(writes(), 0u);  // nothing changed

    box->Click();
    EXPECT_TRUE(client.optionsWindow().applyEnabled());  // the page told the window it changed
    client.optionsWindow().apply(tab.get());
    EXPECT_EQ(writes(), 1u);
    EXPECT_EQ(stored(), "MeetingActReminderDisable");
    // No click since the last Apply: the page has to take the applied state as its new starting
    // point, or this would write a second time.
    client.optionsWindow().apply(tab.get());
    EXPECT_EQ(writes(), 1u);  // once per change

    // The click checks the box again, but Cancel drops that, so the stored value stays Disable and
    // the next opening shows 0.
    box->Click();
    client.optionsWindow().cancel(tab.get());
    EXPECT_EQ(writes(), 1u);  // Cancel keeps what was stored
    EXPECT_TRUE(client.optionsWindow().pages().empty());

    page = openPage();
    box = page->GetDlgItem(50215);
    EXPECT_EQ(box->GetCheck(), 0);
    box->Click();
    client.optionsWindow().ok(tab.get());
    EXPECT_EQ(writes(), 2u);
    EXPECT_EQ(stored(), "MeetingActReminderEnable");
}

// The scripted steps run from inside the dialog's own modal loop. They are queued before the click
// on 20134, because that click does not return until the dialog has ended.
TEST_F(AccountDialogTest, OkOnTheOptionsWindowClosesAnOpenDialogFirst) {
    signIn();
    QZ::CTklWin* page = openPage();
    ASSERT_NE(page, nullptr);
    bool closedBeforePageWent = false;
    W32ScriptModalIdle([&] {
        client.optionsWindow().ok(tab.get());
        // Read right after ok() returns and still inside the loop. Once the click has returned the
        // dialog is gone in either case, and the order could no longer be told.
        closedBeforePageWent = av::Dialog() == nullptr;
    });
    // A way out: if ok() left the dialog open, this step closes it, so the test fails on its
    // expectation instead of hanging in the modal loop.
    W32ScriptModalIdle([] {
        if (QZ::CTklWin* d = av::Dialog())
            d->SendMessage(WM_CLOSE);
    });
    page->GetDlgItem(20134)->Click();
    // The second step may not have run if the first already ended the dialog. A leftover step
    // could fire in a later modal loop.
    win32::ClearModalScripts();
    EXPECT_TRUE(closedBeforePageWent);
    EXPECT_TRUE(client.optionsWindow().pages().empty());
}

TEST_F(AccountDialogTest, MeetNowLinkOpensTheMeetNowOptions) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw")});
    world().meetingAccountUsable(true);
    signIn();
    QZ::CTklWin* page = openPage();
    ASSERT_NE(page, nullptr);
    page->GetDlgItem(50251)->Click();
    EXPECT_EQ(count("MeetingSessionService::showMeetNowOptions"), 1u);
    // Enter reaches the page as IDOK: it opens the options only while the link has the focus.
    page->SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(count("MeetingSessionService::showMeetNowOptions"), 1u);
    page->GetDlgItem(50251)->SetFocus();
    page->SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(count("MeetingSessionService::showMeetNowOptions"), 2u);
}

TEST_F(AccountDialogTest, SignOutEndsAnOpenDialogAndTheNextSignInStartsAfresh) {
    world().meetingAccounts({Account("acme.meravo.com", "ann", "pw")});
    world().meetingAccountUsable(true);
    signIn();
    bool promptEnded = false;
    // run() takes one view at the opening and one after each step, so two steps give three views
    // and views[2] is what the sign-out left.
    run({
        [] { av::Click(av::kDelete); },  // the prompt is up, then the user signs out
        [&] {
            // Two modal loops are running here, the dialog's and the prompt's. The prompt is
            // checked straight after the sign-out, before signIn() puts new states under code that
            // is still returning.
            client.signOut();
            promptEnded = av::Prompt() == nullptr;
            client.signIn();  // the states are replaced while the loops unwind
        },
    });
    ASSERT_EQ(views.size(), 3u);
    EXPECT_FALSE(views[2].open);
    EXPECT_TRUE(promptEnded);
    EXPECT_EQ(count("MeetingAccountService::deleteMeetingAccount"), 0u);  // the prompt ended as No

    // The next opening runs on the new states.
    client.optionsWindow().cancel(tab.get());
    // The cancelled page is gone, so the fixture's pointer to it is cleared before run() is used
    // again.
    m_page = nullptr;
    run({[] { av::Click(av::kOK); }});
    EXPECT_EQ(views[0].state, "choice") << describe(views[0]);
    EXPECT_FALSE(views[1].open);
}

TEST_F(AccountDialogTest, AnAnswerAfterTheDialogClosedChangesNothingShown) {
    signIn();
    run({
        [] { av::Type(av::kSiteEdit, u"acme.meravo.com"); },
        [] { av::Type(av::kUserName, u"ann"); },
        [] { av::Type(av::kPassword, u"pw"); },
        [] { av::Key(27); },
    });
    // The dialog was left with Escape (key 27) before OK was pressed, so these answers are raised
    // by hand and find no dialog to update.
    fw::MeetingEvents events{world()};
    events.setMeetingAccount(false, "acme.meravo.com");
    events.isSSOSite("acme.meravo.com", 1);
    client.pumpUntilIdle();
    EXPECT_EQ(av::Dialog(), nullptr);
    EXPECT_EQ(count("MeetingAccountService::setMeetingAccount"), 0u);
    // The refusal is still recorded for the site.
    run({[] { av::Type(av::kSiteEdit, u"acme.meravo.com"); }});
    EXPECT_EQ(views[1].state, "add");
}

TEST_F(AccountDialogTest, AnAnswerWithoutAnAccountStillEndsTheWait) {
    signIn();
    // An answer of 0 is the refusal. With error code 7 it ends in the general message about
    // username and password, and the dialog must leave its waiting state to show it.
    world().answers().set("MeetingAccountService::setMeetingAccount", 0);
    world().answers().set("MeetingAccountService::getLastErrorCode", 7);
    run({
        [] { av::Type(av::kSiteEdit, u"acme.meravo.com"); },
        [] { av::Type(av::kUserName, u"ann"); },
        [] { av::Type(av::kPassword, u"pw"); },
        [] { av::Click(av::kOK); },  // the stand-in refuses with no account object
    });
    ASSERT_EQ(views.size(), 5u);
    EXPECT_EQ(views[4].message, "Cannot verify your account. Check your username and password.") << describe(views[4]);
    EXPECT_FALSE(views[4].waiting);
    EXPECT_EQ(views[4].buttons.substr(0, 1), "E");
}

// Opened from the tab (what its Meet Now sends without an account), the dialog is not the options page's to close:
// the sign-out itself ends it.
TEST_F(AccountDialogTest, SignOutEndsADialogOpenedFromTheTab) {
    signIn();
    HWND panel = tabWindow();
    ASSERT_TRUE(IsWindow(panel));
    // Both start at the failing value, so the test cannot pass if the script never ran.
    bool openBefore = false, openAfter = true;
    W32ScriptModalIdle([&] {
        openBefore = av::Dialog() != nullptr;
        client.signOut();
        openAfter = av::Dialog() != nullptr;
    });
    W32ScriptModalIdle([] {
        if (QZ::CTklWin* d = av::Dialog())
            d->SendMessage(WM_CLOSE);
    });
    // The log covers just the opening and life of this dialog. Messages from before it could
    // otherwise add to the icon count below.
    win32::ClearMessageLog();
    win32::StartMessageLog();
    SendMessageW(panel, WM_USER + 12, 0, 0);
    win32::StopMessageLog();
    win32::ClearModalScripts();
    EXPECT_TRUE(openBefore);
    EXPECT_FALSE(openAfter);

    // The dialog carries the host's main icon, big and small.
    size_t icons = 0;
    for (const win32::LoggedMessage& m : win32::MessageLog())
        if (m.msg == WM_SETICON)
            ++icons;
    EXPECT_EQ(icons, 2u);
}
