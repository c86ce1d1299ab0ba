// The account dialog in DPL mode: sites that sign on by single sign-on go through the sign-on library beside the
// module, the service is asked about sites it does not know yet, and only the answer to the check that is out
// counts.
#include "account_dialog_fixture.h"

#include <filesystem>
#include <thread>

#include "fw/Events.h"

using namespace accountdlg;

namespace {
const char16_t kTicket[] = u"<username>ann</username><ticket>TK-1</ticket><timetolive>600</timetolive>";
}

TEST_F(AccountDialogTest, DplChoiceSignsOnAnSsoDefaultAccountThroughTheLibrary) {
    world().meetingAccounts({Account("sso.meravo.com", "", "", 1), Account("pw.meravo.com", "bo", "pw2")});
    signIn(true);
    run({
        [] { av::Click(av::kOK); },
        [this] { ASSERT_NE(library(), nullptr); library()->answer(1, kTicket); },
    });
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].state, "choice") << describe(views[0]);
    EXPECT_EQ(views[0].buttons, "EdEE");  // an SSO account has nothing to edit
    EXPECT_EQ(views[1].state, "busy") << describe(views[1]);
    EXPECT_EQ(views[1].buttons, "dddd");  // all four off while waiting, each keeping its visibility
    EXPECT_EQ(library()->calls().back().substr(0, 15), "QVGetSSOTicket ");
    EXPECT_EQ(calls("MeetingAccountService::setSSOTicket"), "sso.meravo.com, ann, " + digest("TK-1") + ", 600");
    EXPECT_TRUE(sentSecret("setSSOTicket", "TK-1"));
    EXPECT_EQ(count("MeetingAccountService::setMeetingAccount"), 0u);
    EXPECT_FALSE(views[2].open) << describe(views[2]);  // the framework's answer to the ticket closed it
}

TEST_F(AccountDialogTest, DplChoiceShowsAFailedSignOnWithTheUserFieldsHidden) {
    world().meetingAccounts({Account("sso.meravo.com", "", "", 1)});
    signIn(true);
    world().answers().set("MeetingAccountService::getLastErrorCode", 16);
    run({
        [] { av::Click(av::kOK); },
        [this] { library()->answer(0, nullptr); },  // cancelled: no ticket
    });
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[2].state, "choice") << describe(views[2]);
    EXPECT_EQ(views[2].message, "Sign in not successful. The account has been locked.");
    EXPECT_FALSE(views[2].userShown);
}

TEST_F(AccountDialogTest, DplChoiceClosesAtOnceOnAUsableDefaultAccount) {
    world().meetingAccounts({Account("sso.meravo.com", "", "", 1)});
    world().meetingAccountUsable(true);
    signIn(true);
    run({[] { av::Click(av::kOK); }});
    EXPECT_FALSE(views[1].open);
    EXPECT_EQ(count("MeetingAccountService::setSSOTicket"), 0u);
    EXPECT_EQ(count("MeetingAccountService::setMeetingAccount"), 0u);
}

TEST_F(AccountDialogTest, DplAddChecksAnUnknownSiteOnceThenSignsOn) {
    signIn(true);
    accounts().ssoSite("corp.meravo.com", 1, true);
    run({
        [] { av::Type(av::kSiteEdit, u"corp.meravo.com"); },
        [] { av::Click(av::kOK); },
        [this] { library()->answer(1, kTicket); },
    });
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[0].state, "add");
    EXPECT_FALSE(views[0].userShown);  // nothing to type until the site is known
    EXPECT_FALSE(views[1].userShown) << describe(views[1]);
    EXPECT_EQ(count("MeetingAccountService::checkSSOSite"), 1u);
    EXPECT_EQ(calls("MeetingAccountService::checkSSOSite"), "corp.meravo.com");
    EXPECT_EQ(calls("MeetingAccountService::setSSOTicket"), "corp.meravo.com, ann, " + digest("TK-1") + ", 600");
    EXPECT_TRUE(sentSecret("setSSOTicket", "TK-1"));
    EXPECT_FALSE(views[3].open) << describe(views[3]);
    ASSERT_EQ(world().meetingAccounts().size(), 1u);
    EXPECT_EQ(world().meetingAccounts()[0].ssoState, 1);
}

// A site the service already knows signs on by SSO goes to the sign-on library at OK, without a check, and the dialog
// waits for it with its wait prompt up.
TEST_F(AccountDialogTest, DplAddOnAKnownSsoSiteWaitsForTheSignOn) {
    signIn(true);
    accounts().ssoSite("corp.meravo.com", 1);
    run({
        [] { av::Type(av::kSiteEdit, u"corp.meravo.com"); },
        [] { av::Click(av::kOK); },
        [this] { library()->answer(1, kTicket); },
    });
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[2].state, "busy") << describe(views[2]);
    EXPECT_TRUE(views[2].waiting) << describe(views[2]);
    EXPECT_EQ(count("MeetingAccountService::checkSSOSite"), 0u);
    EXPECT_EQ(library()->pendingSite(), u"");
    EXPECT_TRUE(sentSecret("setSSOTicket", "TK-1"));
    EXPECT_FALSE(views[3].open) << describe(views[3]);
}

TEST_F(AccountDialogTest, DplAddOnASiteKnownNotToBeSsoTakesCredentials) {
    signIn(true);
    accounts().ssoSite("plain.meravo.com", 0, true);
    run({
        [] { av::Type(av::kSiteEdit, u"plain.meravo.com"); },
        [] { av::Click(av::kOK); },  // the check answers "not SSO": the user fields show, the site stays
        [] { av::Type(av::kUserName, u"ann"); },
        [] { av::Type(av::kPassword, u"pw"); },
        [] { av::Click(av::kOK); },
    });
    ASSERT_EQ(views.size(), 6u);
    EXPECT_TRUE(views[2].userShown) << describe(views[2]);
    EXPECT_FALSE(views[2].siteEnabled);
    EXPECT_EQ(views[2].buttons.substr(0, 1), "E");
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"), "plain.meravo.com, ann, " + digest("pw"));
    EXPECT_TRUE(sentSecret("setMeetingAccount", "pw"));
    EXPECT_FALSE(views[5].open) << describe(views[5]);

    // Such a site goes to the service without the typed site's name check: one the check would refuse still does.
    accounts().ssoSite("meetings.corp", 0);
    run({
        [] { av::Pick(1); },  // the new-site entry
        [] { av::Type(av::kSiteEdit, u"meetings.corp"); },
        [] { av::Type(av::kUserName, u"bo"); },
        [] { av::Type(av::kPassword, u"pw2"); },
        [] { av::Click(av::kOK); },
    });
    ASSERT_EQ(views.size(), 6u);
    EXPECT_TRUE(views[2].userShown) << describe(views[2]);
    EXPECT_EQ(calls("MeetingAccountService::setMeetingAccount"), "meetings.corp, bo, " + digest("pw2"));
}

TEST_F(AccountDialogTest, DplSsoAnswersForAnotherSiteOrWithoutACheckAreDropped) {
    signIn(true);
    accounts().ssoSite("corp.meravo.com", 1, true);
    accounts().holdSSOChecks(true);  // the test answers the check itself
    fw::MeetingEvents events{world()};
    std::vector<size_t> requests;  // sign-on requests after each answer
    auto answer = [&](const std::string& site) {
        events.isSSOSite(site, 1);
        client.pumpUntilIdle();
        requests.push_back(signOnRequests());
    };
    run({
        [] { av::Type(av::kSiteEdit, u"corp.meravo.com"); },
        [&] { answer("corp.meravo.com"); },  // no check is out
        [] { av::Click(av::kOK); },
        [&] { answer("other.meravo.com"); },  // another site's answer, while the check is out
        [&] { answer("corp.meravo.com"); },  // the check's own answer
    });
    ASSERT_EQ(views.size(), 6u);
    EXPECT_EQ(views[2].state, "add") << describe(views[2]);
    EXPECT_EQ(count("MeetingAccountService::checkSSOSite"), 1u);
    EXPECT_EQ(views[4].site, "corp.meravo.com");
    EXPECT_EQ(requests, (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(library()->pendingSite(), u"corp.meravo.com");
}

// A check counts only while it is out: the answer to one sent before the dialog closed starts no sign-on in the next
// showing, nor leaves it busy.
TEST_F(AccountDialogTest, DplACheckAnsweredAfterTheDialogClosedStartsNothing) {
    signIn(true);
    accounts().ssoSite("corp.meravo.com", 1, true);
    accounts().holdSSOChecks(true);
    run({
        [] { av::Type(av::kSiteEdit, u"corp.meravo.com"); },
        [] { av::Click(av::kOK); },
    });
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[2].state, "busy") << describe(views[2]);
    EXPECT_TRUE(views[2].waiting) << describe(views[2]);  // while the check is out
    EXPECT_EQ(count("MeetingAccountService::checkSSOSite"), 1u);

    run({[this] { fw::MeetingEvents(world()).isSSOSite("corp.meravo.com", 1); }});
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[1].state, "add") << describe(views[1]);
    EXPECT_EQ(views[1].buttons, "E--E");
    EXPECT_EQ(signOnRequests(), 0u);
}

// A listed single-sign-on account typed with a trailing "/" is not matched while typing and the service knows nothing
// of that text; OK cleans the site, finds the account and signs on as it, with no check sent.
TEST_F(AccountDialogTest, DplAListedSsoSiteTypedWithASlashSignsOnAsThatAccount) {
    world().meetingAccounts({Account("sso.meravo.com", "", "", 1)});
    signIn(true);
    world().answers().set("MeetingAccountService::isSSOSite", 2);
    run({
        [] { av::Pick(1); },  // the new-site entry
        [] { av::Type(av::kSiteEdit, u"sso.meravo.com/"); },
        [] { av::Click(av::kOK); },
    });
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[2].state, "add") << describe(views[2]);
    EXPECT_FALSE(views[2].userShown);
    EXPECT_EQ(views[3].state, "busy") << describe(views[3]);
    EXPECT_EQ(count("MeetingAccountService::checkSSOSite"), 0u);
    EXPECT_EQ(signOnRequests(), 1u);
    EXPECT_EQ(library()->pendingSite(), u"sso.meravo.com");
}

// The module looks for the sign-on library in its own folder, by absolute path: a module in a folder without the
// library finds none, although one sits beside the host (a search by relative name would find that one).
TEST(AccountModuleFolder, SignOnWithoutTheLibraryBesideTheModuleEndsTheWaitWithAMessage) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("kelvo-account-lone-" + std::to_string(::getpid()));
    fs::create_directories(root / "module");
    const fs::path copy = root / "module" / "KelvoMeetingPlugin.so";
    fs::copy_file(hosttest::modulePath(), copy, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists(fs::path(KELVO_BIN_DIR) / "MeetingSDK" / "qvSSO.so"));
    win32::SetShellFolderRoot(root.string());
    std::vector<View> seen;
    {
        host::Client client;
        ASSERT_EQ(client.load(copy.string()), S_OK);
        fw::World& world = client.framework();
        world.config().set(u"PresenceServerType", u"Other");
        world.meetingAccounts({Account("sso.meravo.com", "", "", 1)});
        ASSERT_EQ(client.initialise(), S_OK);
        ASSERT_EQ(client.start(), S_OK);
        ASSERT_EQ(client.hubLoaded(5), S_OK);
        ASSERT_EQ(client.signIn(), S_OK);
        client.pumpUntilIdle();
        auto tab = client.query<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab);
        client.optionsWindow().open(tab.get());
        HWND area = client.optionsWindow().select(tab.get(), u"Meetings");
        QZ::CTklWin* button = nullptr;
        for (HWND h : win32::LiveWindows())
            if (QZ::CTklWin* w = QZ::CTklWin::FromHWND(h); w && ::GetParent(h) == area)
                button = w->GetDlgItem(31013);
        ASSERT_NE(button, nullptr);
        W32ScriptModalIdle([] { av::Click(av::kOK); });
        W32ScriptModalIdle([&] { seen.push_back(av::Read()); });
        W32ScriptModalIdle([] { av::Click(av::kCancel); });
        button->Click();
        win32::ClearModalScripts();
        client.optionsWindow().cancel(tab.get());
        tab = {};
        client.signOut();
        client.stop();
        client.uninitialise();
        client.unload();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].state, "choice") << av::Describe(seen[0]);
    EXPECT_EQ(seen[0].message, "Cannot connect to the Meravo meeting server. Try again later.");
    EXPECT_TRUE(seen[0].siteEnabled);

    bool asked = false;
    for (const win32::LoadLibraryCall& call : win32::LoadLibraryCalls()) {
        if (call.name.find(u"qvSSO") == std::u16string::npos)
            continue;
        asked = true;
        EXPECT_EQ(call.function, "LoadLibraryExW");
        EXPECT_EQ(call.flags, static_cast<DWORD>(LOAD_WITH_ALTERED_SEARCH_PATH));
        EXPECT_EQ(call.name.substr(0, 1), u"/");  // the module's own folder, whole
        EXPECT_EQ(av::Utf8(call.name), (root / "module").string() + "/MeetingSDK\\qvSSO.dll");
    }
    EXPECT_TRUE(asked);
    // A relative name with the altered search path is refused rather than searched for.
    EXPECT_EQ(LoadLibraryExW(u"MeetingSDK\\qvSSO.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
    std::error_code ec;
    fs::remove_all(root, ec);
}

// The framework and the sign-on library may answer from another thread: the answers still reach the dialog, on the
// user-interface thread, through the loop the dialog runs.
TEST_F(AccountDialogTest, AnswersFromAnotherThreadReachTheDialog) {
    signIn(true);
    accounts().ssoSite("corp.meravo.com", 1, true);
    world().dispatcher().setDeliveryThread(fw::DeliveryThread::Worker);
    auto settle = [this] {
        world().dispatcher().waitForWorker();
        client.pumpUntilIdle();
    };
    run({
        [] { av::Type(av::kSiteEdit, u"corp.meravo.com"); },
        [&] {
            av::Click(av::kOK);
            settle();  // the site check's answer
        },
        [&] {
            std::thread([this] { library()->answer(1, kTicket); }).join();
            client.pumpUntilIdle();
            settle();  // the ticket's verification
        },
    });
    world().dispatcher().setDeliveryThread(fw::DeliveryThread::UserInterface);
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(count("MeetingAccountService::checkSSOSite"), 1u);
    EXPECT_EQ(calls("MeetingAccountService::setSSOTicket"), "corp.meravo.com, ann, " + digest("TK-1") + ", 600");
    EXPECT_TRUE(sentSecret("setSSOTicket", "TK-1"));
    EXPECT_FALSE(views[3].open) << describe(views[3]);
}

// Without a meeting-account service nothing is known of a typed site, and its check cannot be sent: OK ends the
// wait with a message instead of waiting for an answer that never comes.
TEST_F(AccountDialogTest, DplWithoutAnAccountServiceOkEndsTheWaitWithAMessage) {
    world().answers().set("MeetingService::getMeetingAccountService", 0);
    signIn(true);
    HWND panel = tabWindow();
    ASSERT_TRUE(IsWindow(panel));
    std::vector<View> seen;
    W32ScriptModalIdle([&] { seen.push_back(av::Read()); });
    W32ScriptModalIdle([&] {
        av::Type(av::kSiteEdit, u"corp.meravo.com");
        av::Click(av::kOK);
        client.pumpUntilIdle();
        seen.push_back(av::Read());
    });
    for (int i = 0; i < 3; ++i)
        W32ScriptModalIdle(av::CloseTopmost);
    SendMessageW(panel, WM_USER + 12, 0, 0);
    win32::ClearModalScripts();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].state, "add") << describe(seen[0]);
    EXPECT_FALSE(seen[1].waiting) << describe(seen[1]);
    EXPECT_EQ(seen[1].message, "Cannot connect to the Meravo meeting server. Try again later.");
    EXPECT_TRUE(seen[1].siteEnabled);
}
