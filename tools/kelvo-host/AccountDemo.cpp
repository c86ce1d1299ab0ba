/*
 * Plays scripted user sessions on the meeting-account dialog and prints what the user would see
 * and what the framework was asked. Each session prepares the framework's accounts, signs in
 * again, and hands runDialog a way to open the dialog together with a list of actions. The actions
 * run inside the dialog's modal loop, and the checks on the framework's calls and accounts follow
 * once it has closed. Both public steps clear the account list first, so neither depends on what
 * the other left behind.
 */
#include "AccountDemo.h"

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "AccountDialogView.h"
#include "Output.h"
#include "SharingSteps.h"
#include "Shots.h"
#include "fw/StandIns.h"
#include "qvSSO.h"
#include "win32/testing.h"

namespace demo {

namespace av = accountview;

namespace {

constexpr UINT kShowAccountDialog = WM_USER + 12;  // what the tab's Meet Now sends its tab without an account
constexpr int kMeetNowButton = 20079;

// One scripted user step: the text is printed just before the function runs.
struct Action {
    const char* what;
    std::function<void()> act;
};

// The dialog as it stands; pictured the first time it shows each of its states (the busy state, and the add
// state with the sign-on site's fields, each count once).
std::set<std::string> g_pictured;

// The name is used up before the picture is taken, so a shot that yields no file is not tried
// again. A null window leaves the name free for a later call.
void picture(QZ::CTklWin* window, const std::string& name) {
    if (!window || !g_pictured.insert(name).second)
        return;
    const std::string shot = shots().take(window->GetHWND(), name);
    if (!shot.empty())
        std::printf("     picture: %s\n", shot.c_str());
}

void showView() {
    const av::View view = av::Read();
    std::printf("     dialog: %s\n", av::Describe(view).c_str());
    // The suffix marks the add state without user fields: it gives "account-add-site", while the
    // same state with the fields shown gives "account-add". Other states, such as "account-busy",
    // never get it.
    if (view.open)
        picture(av::Dialog(), "account-" + view.state + (view.userShown || view.state != "add" ? "" : "-site"));
}

// The actions run one per idle moment of the dialog's modal loop, the framework answering in between as it does
// in the client; what is still open afterwards is closed with its close box.
void runDialog(host::Client& client, const std::function<void()>& open, std::vector<Action> actions) {
    bool opened = false;
    // All steps are queued before open() is called, because open() does not return until the
    // dialog's modal loop has ended.
    W32ScriptModalIdle([&opened] {
        opened = av::Dialog() != nullptr;
        std::printf("   the dialog opens\n");
        showView();
    });
    for (Action& a : actions) {
        // The action is captured by value, so each queued step owns its copy of the text and
        // function.
        W32ScriptModalIdle([&client, a] {
            std::printf("   %s\n", a.what);
            a.act();
            // Pumping first lets the framework's answer reach the dialog, so the state printed
            // below is the one after the answer.
            client.pumpUntilIdle();
            showNewCalls(client);
            showView();
        });
    }
    // A prompt over the dialog takes two of these closes and the third is spare. With nothing
    // open, a close does nothing.
    for (int i = 0; i < 3; ++i)
        W32ScriptModalIdle(av::CloseTopmost);
    open();
    // If the dialog closed early, steps may still be queued. They are dropped here, as they would
    // otherwise run in the next modal loop and write to this call's local variables.
    win32::ClearModalScripts();
    client.pumpUntilIdle();
    showNewCalls(client);
    check(opened, "the account dialog did not open");
}

void listAccounts(host::Client& client) {
    const auto accounts = client.framework().meetingAccounts();
    // With an empty list the line ends in "none" and the loop below prints nothing.
    std::printf("   the framework's meeting accounts: %s\n", accounts.empty() ? "none" : "");
    for (const fw::MeetingAccountInfo& a : accounts)
        std::printf("     %s, user \"%s\"%s\n", a.siteUrl.c_str(), a.userName.c_str(),
                    a.ssoState == 1 ? ", single sign-on" : "");
}

void signInAgain(host::Client& client, const char16_t* presenceServer) {
    // The server type is set before the new sign-in, so that the sign-in finds it in the
    // configuration.
    client.framework().config().set(u"PresenceServerType", presenceServer);
    client.signOut();
    client.signIn();
    client.pumpUntilIdle();
    // The framework starts the meeting feature set again.
    client.framework().featureSets().reportStarted();
    client.pumpUntilIdle();
}

// The options window at the Meetings page; answers its account button (Set up account or Edit account).
QZ::CTklWin* openMeetingsPage(host::Client& client, IKelvoOptionsWindowTab* tab) {
    client.optionsWindow().open(tab);
    HWND area = client.optionsWindow().select(tab, u"Meetings");
    // The page is recognised as a window whose direct parent is the area that select returned. Of
    // the two button ids, the first one that exists and is visible is taken; null means that
    // neither shows.
    for (HWND h : win32::LiveWindows()) {
        QZ::CTklWin* w = QZ::CTklWin::FromHWND(h);
        if (!w || ::GetParent(h) != area)
            continue;
        for (int id : {20134, 31013})
            if (QZ::CTklWin* b = w->GetDlgItem(id); b && b->IsWindowVisible())
                return b;
    }
    return nullptr;
}

// The prompt's message and buttons, as the user reads them.
void describePrompt(QZ::CTklWin* prompt) {
    std::string controls;
    describeControls(prompt, controls);
    // The first character of the collected text is dropped. The empty case is kept apart because
    // substr(1) on an empty string throws.
    printBlock("    ", controls.empty() ? controls : controls.substr(1));
}

qvsso::StandIn* signOnLibrary() {
    // The library is loaded on the first call and kept. A failed load is remembered too, so every
    // later call then returns null.
    static HMODULE library = LoadLibraryW(u"MeetingSDK\\qvSSO.dll");
    auto face = library ? reinterpret_cast<PFN_QVSSOStandIn>(GetProcAddress(library, "QVSSOStandIn")) : nullptr;
    return face ? face() : nullptr;
}

}  // namespace

void accountSteps(host::Client& client) {
    fw::World& world = client.framework();
    std::printf("   the user signs in again, this time without a meeting-site account\n");
    world.meetingAccounts({});
    world.meetingAccountUsable(false);
    signInAgain(client, u"Meravo");
    client.tabCreated();
    client.pumpUntilIdle();
    HWND tabWindow = nullptr;
    // Tabs without a parent window are passed over, and if several have one, the last wins. The
    // tab's own window is the first child of that parent.
    for (const auto& [id, hubTab] : client.hub().tabs())
        if (hubTab.parent)
            tabWindow = GetWindow(hubTab.parent, GW_CHILD);
    listAccounts(client);

    // The tab's Meet Now asks for the dialog when there is no account.
    QZ::CTklWin* tab = tabWindow ? QZ::CTklWin::FromHWND(tabWindow) : nullptr;
    QZ::CTklWin* meetNow = tab ? tab->GetDlgItem(kMeetNowButton) : nullptr;
    const bool pressable = meetNow && meetNow->IsWindowEnabled();
    std::printf("   the user presses the tab's Meet Now%s\n",
                pressable ? ""
                          : " (the button is off while no account is usable: the tab gets what the button sends it)");
    // Sending the message directly covers the case of a disabled button, so the dialog opens
    // either way. With neither a button nor a tab window nothing opens, and runDialog reports it.
    runDialog(
        client,
        [&] {
            if (pressable)
                meetNow->Click();
            else if (tabWindow)
                SendMessageW(tabWindow, kShowAccountDialog, 0, 0);
        },
        {
            {"the user types the site", [] { av::Type(av::kSiteEdit, u"https://corp.meet.example"); }},
            {"the user name", [] { av::Type(av::kUserName, u"ana.moreau"); }},
            {"the password", [] { av::Type(av::kPassword, u"correct horse"); }},
            {"OK: the framework verifies the account and answers", [] { av::Click(av::kOK); }},
        });
    listAccounts(client);
    // Two separate facts are checked: that the request went out, and that the account ended up in
    // the framework's list.
    check(world.calls().count("setMeetingAccount") != 0, "the framework was not asked to set the account");
    check(!world.meetingAccounts().empty(), "the framework lists no account");

    host::ComPtr<IKelvoOptionsWindowTab> options = client.query<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab);
    std::printf("   the user opens the options window's Meetings page and its Edit account...\n");
    QZ::CTklWin* button = openMeetingsPage(client, options.get());
    if (check(button != nullptr, "the Meetings page shows no account button")) {
        // The click returns only after the dialog has closed, so the check below sees the finished
        // deletion.
        runDialog(client, [&] { button->Click(); },
                  {
                      {"Delete: a prompt over the dialog asks first", [] { av::Click(av::kDelete); }},
                      {"the user answers Yes: the account is deleted and the dialog closes",
                       [] {
                           // The prompt is read and pictured before Yes is clicked, since the
                           // click ends it. Yes is clicked even if no prompt was found, which then
                           // does nothing.
                           QZ::CTklWin* prompt = av::Prompt();
                           if (check(prompt != nullptr, "Delete brought no prompt")) {
                               std::printf("     prompt \"%s\":\n", av::Utf8(prompt->GetText()).c_str());
                               describePrompt(prompt);
                               picture(prompt, "account-prompt");
                           }
                           av::ClickPrompt(av::kYes);
                       }},
                  });
        check(world.calls().count("deleteMeetingAccount") != 0, "the framework was not asked to delete the account");
    }
    client.optionsWindow().cancel(options.get());
    client.pumpUntilIdle();
    listAccounts(client);
    check(world.meetingAccounts().empty(), "the deleted account is still listed");
}

void ssoSteps(host::Client& client) {
    fw::World& world = client.framework();
    std::printf("   the user signs in again in DPL mode; the service learns only on asking that "
                "sso.meet.example signs on by single sign-on\n");
    // As the account step leaves it (and whether it ran or not): no meeting account yet.
    world.meetingAccounts({});
    world.meetingAccountUsable(false);
    world.meetingAccountService().ssoSite("sso.meet.example", 1, true);
    signInAgain(client, u"Other");

    host::ComPtr<IKelvoOptionsWindowTab> options = client.query<IKelvoOptionsWindowTab>(IID_IKelvoOptionsWindowTab);
    std::printf("   the user opens the options window's Meetings page and its Set up account...\n");
    QZ::CTklWin* button = openMeetingsPage(client, options.get());
    if (check(button != nullptr, "the Meetings page shows no account button")) {
        runDialog(client, [&] { button->Click(); },
                  {
                      {"the user types the site", [] { av::Type(av::kSiteEdit, u"sso.meet.example"); }},
                      {"OK: the service checks the site, then the sign-on library signs on",
                       [&client] {
                           av::Click(av::kOK);
                           // The service's answer has to arrive before the library is asked for
                           // its pending site. The pump in runDialog comes only after this action
                           // returns, which would be too late.
                           client.pumpUntilIdle();
                           showNewCalls(client);
                           qvsso::StandIn* library = signOnLibrary();
                           if (!check(library != nullptr, "the sign-on library is not there"))
                               return;
                           const std::string site = av::Utf8(library->pendingSite());
                           if (check(site == "sso.meet.example", "the sign-on library was asked to sign on at \"" +
                                                                       site + "\", not at sso.meet.example"))
                               std::printf("     sign-on library: signing on at %s\n", site.c_str());
                       }},
                      {"the sign-on library answers with a ticket; the framework verifies it",
                       [] {
                           // A missing library is passed over silently here, because the step
                           // before has already reported it.
                           if (qvsso::StandIn* library = signOnLibrary())
                               library->answer(1, u"<username>ana.moreau</username><ticket>TK-7f3a</ticket>"
                                                  u"<timetolive>3600</timetolive>");
                       }},
                  });
        // The ticket compared here must be the same text as the one in the library's answer above.
        check(world.meetingAccountService().lastSecretIs("setSSOTicket", "TK-7f3a"),
              "the framework was given no sign-on ticket");
    }
    client.optionsWindow().cancel(options.get());
    client.pumpUntilIdle();
    listAccounts(client);
    bool signedOn = false;
    // One matching account is enough, and other accounts in the list do no harm. The state value 1
    // is the one listAccounts prints as single sign-on.
    for (const fw::MeetingAccountInfo& a : world.meetingAccounts())
        signedOn = signedOn || (a.siteUrl == "sso.meet.example" && a.ssoState == 1);
    check(signedOn, "the framework lists no single-sign-on account of sso.meet.example");
}

}  // namespace demo
