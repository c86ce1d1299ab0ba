// The plug-in object's life cycle driven through the stand-in host: initialise, start, sign in, sign out, stop and
// unload, with what the host and the framework recorded at each step.
#include <filesystem>

#include "CalendarMgr.h"
#include "lifecycle_fixture.h"
#include "tkl/TklApp.h"

namespace lifecycle_test {
namespace {

TEST_F(LifecycleTest, InitialiseWithoutRuntimeCreatesNothingButTheCalendarPopup) {
    ASSERT_EQ(client.initialise(nullptr, &client.locator()), S_OK);
    EXPECT_EQ(CCalendarMgr::GetInstance()->InitializeCount(), 1);
    EXPECT_EQ(CCalendarMgr::GetInstance()->GetRuntime(), nullptr);

    // Later steps find no runtime: nothing is logged, asked or added.
    EXPECT_EQ(client.start(), S_OK);
    // A usable hub id is reported, so the missing tab below comes from the absent runtime and not
    // from an unknown hub.
    EXPECT_EQ(client.hubLoaded(5), S_OK);
    EXPECT_EQ(client.signIn(), S_OK);
    EXPECT_EQ(client.signOut(), S_OK);
    EXPECT_EQ(client.stop(), S_OK);
    EXPECT_TRUE(client.logLines().empty());
    EXPECT_TRUE(client.runtime().queries().empty());
    EXPECT_TRUE(client.runtime().pluginIds().empty());
    EXPECT_TRUE(client.runtime().dataFolders().empty());
    // The locator was handed over but must stay unused when there is no runtime.
    EXPECT_TRUE(client.locator().asked().empty());
    EXPECT_TRUE(client.hub().added().empty());
    EXPECT_TRUE(client.hub().removed().empty());
    EXPECT_EQ(world().calls().count("startFeatureSets"), 0u);
}

// The reverse of the case before: a runtime but no locator. Initialise still succeeds, and the
// missing service factory shows only as a log line at level 1.
TEST_F(LifecycleTest, InitialiseWithoutLocatorStillLoadsTheLayoutAndMakesTheTabObjects) {
    ASSERT_EQ(client.initialise(&client.runtime(), nullptr), S_OK);

    EXPECT_TRUE(logged(3, "Meeting Plugin Version: 9.6.0.144446"));
    EXPECT_TRUE(logged(3, "CMeetingPlugin::initPlugin()"));
    EXPECT_TRUE(logged(1, "CMeetingPlugin::SetMeetingCapabilities(), ServiceFactory is NULL"));
    EXPECT_TRUE(QZ::CTklApp::IsInitialized());
    EXPECT_TRUE(QZ::CTklApp::UsesSystemFrame());
    // The calendar object must get the very runtime passed to initialise, where the case without
    // one left it null.
    EXPECT_EQ(CCalendarMgr::GetInstance()->GetRuntime(), &client.runtime());

    // One id kept by the object, one for the pop-up menu, eight for its commands, one each for the screen-sharing
    // and the instant-meeting controller: the menu was made and initialised.
    EXPECT_EQ(client.runtime().pluginIds().size(), 12u);
    // The menu took both shell-menu objects; each controller the toolbar, the screen-sharing one the conversation
    // windows.
    EXPECT_EQ(client.heldReferences(), (std::vector<std::string>{"shell-menu events: 1", "shell menu: 1",
                                                                 "toolbar: 2", "conversation windows: 1"}));
    EXPECT_TRUE(logged(5, "Meeting Account Controller has be initialize."));
    // The match is on the whole text, so the wording must stay exactly as logged, including the
    // two spaces after Calendar.
    EXPECT_TRUE(logged(5, "Calendar  Controller has be initialize."));
}

TEST_F(LifecycleTest, InitialiseAnnouncesTheDataFolderAndHandsTheFactoryOn) {
    ASSERT_EQ(client.initialise(), S_OK);

    // Exactly one announcement is expected, which also makes reading the first entry valid.
    ASSERT_EQ(client.runtime().dataFolders().size(), 1u);
    const host::DataFolder& folder = client.runtime().dataFolders()[0];
    EXPECT_EQ(folder.name, u"tlvrOIEx");
    const std::string path = u8(folder.path);
    // The expected path keeps the root's own separators and then adds the folder between
    // backslashes, so the announced path must end with one.
    EXPECT_EQ(path, (m_root / "AppData/Roaming").string() + "\\Talvora\\");
    // Announcing the folder is not enough; it must also exist on disk by the time initialise
    // returns.
    EXPECT_TRUE(std::filesystem::is_directory(m_root / "AppData/Roaming/Talvora"));

    EXPECT_EQ(client.locator().asked(), std::vector<std::u16string>{u"KelvoServiceFactory"});
    // These two lines appear when the factory or the presence service is missing, so their absence
    // shows that both were found.
    EXPECT_FALSE(loggedContaining("ServiceFactory is NULL"));
    EXPECT_FALSE(loggedContaining("PresenceService is NULL"));
}

TEST_F(LifecycleTest, TheDataFolderIsAnnouncedEmptyWhenTheRoamingFolderIsNotFound) {
    // A root that cannot be created: the roaming folder query fails.
    win32::SetShellFolderRoot("/proc/kelvo-no-such-root");
    // The fixture had already set a usable root; it is replaced before initialise asks for the
    // folder. Initialise must succeed all the same.
    ASSERT_EQ(client.initialise(), S_OK);
    // The announcement is still made, with its usual name and an empty path, instead of being left
    // out.
    ASSERT_EQ(client.runtime().dataFolders().size(), 1u);
    EXPECT_EQ(client.runtime().dataFolders()[0].path, u"");
    EXPECT_EQ(client.runtime().dataFolders()[0].name, u"tlvrOIEx");
}

// Only this one service is withdrawn. The factory is still found, so the message names the
// presence service, and initialise does not fail.
TEST_F(LifecycleTest, AMissingPresenceServiceIsLogged) {
    world().withdrawService("class RQFSolvane::PresenceService");
    ASSERT_EQ(client.initialise(), S_OK);
    EXPECT_TRUE(logged(1, "CMeetingPlugin::SetMeetingCapabilities(), PresenceService is NULL"));
}

// The language is chosen before initialise, because the strings are loaded during that step.
TEST_F(LifecycleTest, LocalizedStringsAreThoseOfTheRuntimesLanguage) {
    // 50325 has a text only in the localized strings.
    client.runtime().setLanguageName(u"en");
    ASSERT_EQ(client.initialise(), S_OK);
    EXPECT_EQ(QZ::CTklApp::LoadStringW(client.module().handle(), 50325), u"Meetings settings");
}

TEST_F(LifecycleTest, LocalizedStringsOfAnUnknownLanguageAreNotLoaded) {
    client.runtime().setLanguageName(u"XX");
    ASSERT_EQ(client.initialise(), S_OK);
    // An unknown language gives an empty string for this id; there is no falling back to the
    // English text.
    EXPECT_EQ(QZ::CTklApp::LoadStringW(client.module().handle(), 50325), u"");
}

TEST_F(LifecycleTest, LinesCarryTheModuleFileNameTheSourceAndTheQualifiedFunction) {
    ASSERT_EQ(client.initialise(), S_OK);
    ASSERT_EQ(client.start(), S_OK);
    auto started = lines("CMeetingPlugin::startPlugin()");
    // The line must appear once, and the check also guards the reads of the first entry below.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].level, 3);
    EXPECT_TRUE(started[0].enabled);
    EXPECT_EQ(started[0].function, "CMeetingPlugin::startPlugin");
    // Only part of the path is compared, and the line number only has to be positive, so moving
    // the source or editing it does not break the test.
    EXPECT_NE(started[0].sourceFile.find("MeetingPlugin.cpp"), std::string::npos);
    EXPECT_GT(started[0].line, 0);
    // The expected path is resolved to its canonical form first. The u8 helper turns characters
    // outside ASCII into question marks, so the comparison needs an ASCII path.
    EXPECT_EQ(u8(started[0].moduleFileName), std::filesystem::canonical(hosttest::modulePath()).string());
}

TEST_F(LifecycleTest, SignInAddsTheMeetingsTabWithItsWholeInfoAndBindsTheMeetingService) {
    signedIn(5);

    const LONG id = pluginId();
    // Even a first sign-in removes the tab before adding it, so that a repeated one cannot leave
    // two behind.
    ASSERT_EQ(client.hub().removed().size(), 1u);
    EXPECT_EQ(client.hub().removed()[0].hubId, 5);
    EXPECT_EQ(client.hub().removed()[0].pluginId, id);
    ASSERT_EQ(client.hub().added().size(), 1u);
    const host::HubTab& tab = client.hub().added()[0];
    EXPECT_EQ(tab.hubId, 5);
    EXPECT_EQ(tab.hubType, u"MainHub");
    EXPECT_EQ(tab.pluginId, id);
    EXPECT_EQ(tab.tabName, u"Meetings");
    EXPECT_EQ(tab.title, u"Meetings");
    EXPECT_EQ(tab.second, u"");
    EXPECT_EQ(tab.iconId, 50353);
    EXPECT_EQ(tab.reserved, 0);
    EXPECT_EQ(tab.module, client.module().handle());
    EXPECT_EQ(tab.value1, 0);
    EXPECT_EQ(tab.value2, 4);
    // The value 0 in the text is S_OK, so the line confirms that the hub accepted the tab.
    EXPECT_TRUE(logged(3, "TryLoadMeetingTab() spKelvoHub->addHubTab return value: 0"));
    EXPECT_TRUE(logged(3, "CMeetingPlugin::onHubLoaded hubID: 5, hubType: MainHub"));
    EXPECT_TRUE(logged(3, "CMeetingPlugin::loggedIn()"));
    // Data-copy messages from processes of lower integrity are let through.
    EXPECT_EQ(win32::MessageFilterCalls(),
              (std::vector<std::pair<UINT, DWORD>>{{static_cast<UINT>(WM_COPYDATA), static_cast<DWORD>(MSGFLT_ADD)}}));

    // The stored type is absent: none (0) goes to the meeting service, then feature set 3000 starts.
    EXPECT_EQ(world().calls().last("setCalendarIntegrationType"), "0");
    // Each of these counts must be exactly one; a second start or callback would mean that the
    // service was bound twice.
    EXPECT_EQ(world().calls().count("startFeatureSets"), 1u);
    EXPECT_EQ(world().calls().count("addMeetingCallback"), 1u);
    EXPECT_EQ(world().calls().count("MeetingService::start"), 1u);
    // The toast manager holds the notification host.
    auto held = client.heldReferences();
    // The plug-in holds other host references as well, so the entry is searched for instead of
    // comparing the whole list.
    EXPECT_NE(std::find(held.begin(), held.end(), "notification host: 1"), held.end());
}

// The removal is not subject to the gate, so a tab left from a time when meetings were on is still
// taken away.
TEST_F(LifecycleTest, SignInWithTheGateClosedRemovesTheTabAndBindsNothing) {
    closeGate();
    signedIn(5);

    EXPECT_EQ(client.hub().removed().size(), 1u);
    EXPECT_TRUE(client.hub().added().empty());
    // With the gate closed nothing may reach the meeting service: no feature set, no calendar type
    // and no start.
    EXPECT_EQ(world().calls().count("startFeatureSets"), 0u);
    EXPECT_EQ(world().calls().count("setCalendarIntegrationType"), 0u);
    EXPECT_EQ(world().calls().count("MeetingService::start"), 0u);
    // The notification host is handed over all the same.
    auto held = client.heldReferences();
    EXPECT_NE(std::find(held.begin(), held.end(), "notification host: 1"), held.end());
}

// No hub was reported, so the removal goes out with hub id 0, and that same zero keeps the tab
// from being added.
TEST_F(LifecycleTest, SignInBeforeAnyHubRemovesTheTabButAddsNone) {
    ASSERT_EQ(client.initialise(), S_OK);
    ASSERT_EQ(client.signIn(), S_OK);
    ASSERT_EQ(client.hub().removed().size(), 1u);
    EXPECT_EQ(client.hub().removed()[0].hubId, 0);
    EXPECT_TRUE(client.hub().added().empty());
}

// Both interfaces are withheld before sign-in, so the plug-in has to get past a failed lookup for
// each.
TEST_F(LifecycleTest, WithoutTheHubOrTheNotificationHostNothingIsAddedOrHeld) {
    client.runtime().withhold(IID_IKelvoHub);
    client.runtime().withhold(IID_IKelvoNotificationHost);
    signedIn(5);
    EXPECT_TRUE(client.hub().added().empty());
    EXPECT_TRUE(client.hub().removed().empty());
    auto held = client.heldReferences();
    EXPECT_EQ(std::find(held.begin(), held.end(), "notification host: 1"), held.end());
    // Binding the meeting service does not depend on the hub, so the feature set starts even
    // though no tab could be shown.
    EXPECT_EQ(world().calls().count("startFeatureSets"), 1u);
}

TEST_F(LifecycleTest, SignInTwiceReplacesTheMeetingServiceAndAddsTheTabAgain) {
    signedIn(5);
    // There is no sign-out in between, so this call has to clear away the first binding itself.
    ASSERT_EQ(client.signIn(), S_OK);
    client.pumpUntilIdle();

    EXPECT_EQ(client.hub().removed().size(), 2u);
    EXPECT_EQ(client.hub().added().size(), 2u);
    // Two additions and two removals leave one tab, because each removal came before its addition.
    EXPECT_EQ(client.hub().tabs().size(), 1u);
    EXPECT_EQ(world().calls().count("startFeatureSets"), 2u);
    // The first sign-in's callbacks are taken back, so events do not arrive twice.
    EXPECT_EQ(world().calls().count("addMeetingCallback"), 2u);
    // Two callbacks added and one removed leave one in place, the one from the second sign-in.
    EXPECT_EQ(world().calls().count("removeMeetingCallback"), 1u);
}

// Sign-out must undo the binding completely: stop the service, stop the feature sets and take the
// callback back. Otherwise the next sign-in would work on top of the old one.
TEST_F(LifecycleTest, SignOutStopsUnbindsAndTheNextSignInBindsAgain) {
    signedIn(5);
    ASSERT_EQ(client.signOut(), S_OK);
    client.pumpUntilIdle();

    EXPECT_TRUE(logged(3, "CMeetingPlugin::logoutRequested()"));
    EXPECT_EQ(world().calls().count("MeetingService::stop"), 1u);
    EXPECT_EQ(world().calls().count("stopFeatureSets"), 1u);
    EXPECT_EQ(world().calls().count("removeMeetingCallback"), 1u);
    // The tab stays until stop.
    EXPECT_EQ(client.hub().tabs().size(), 1u);

    ASSERT_EQ(client.signIn(), S_OK);
    client.pumpUntilIdle();
    // One start from each sign-in makes two; a total of one would mean that the second sign-in
    // took the service as still bound.
    EXPECT_EQ(world().calls().count("startFeatureSets"), 2u);
    EXPECT_EQ(world().calls().count("addMeetingCallback"), 2u);
}

TEST_F(LifecycleTest, StopRemovesTheTabAndItsWindow) {
    signedIn(5);
    ASSERT_EQ(client.tabCreated(), 1);
    // The handle is read before stop, because afterwards the list of tabs is empty and offers no
    // way to find the window.
    HWND parent = client.hub().tabs().at(pluginId()).parent;
    ASSERT_TRUE(IsWindow(parent));

    ASSERT_EQ(client.stop(), S_OK);
    EXPECT_TRUE(client.hub().tabs().empty());
    // The first removal on record came from sign-in, so the last entry is the one that stop made.
    EXPECT_EQ(client.hub().removed().back().pluginId, pluginId());
    EXPECT_FALSE(IsWindow(parent));
}

// Neither a hub nor a sign-in came first, so stop asks for the removal with hub id 0 and still
// succeeds.
TEST_F(LifecycleTest, StopWithoutATabStillAnswers) {
    ASSERT_EQ(client.initialise(), S_OK);
    EXPECT_EQ(client.stop(), S_OK);
    ASSERT_EQ(client.hub().removed().size(), 1u);
    EXPECT_EQ(client.hub().removed()[0].hubId, 0);
}

TEST_F(LifecycleTest, TheWholeOrderGivesBackEveryReferenceAndLetsTheModuleGo) {
    std::vector<std::string> seen;
    // The callback runs after each step has been carried out, which is why the tab is already gone
    // when it is told of stop.
    client.walk([&](host::Step step) {
        seen.push_back(host::stepName(step));
        if (step == host::Step::TabCreated) {
            EXPECT_EQ(client.hub().tabs().size(), 1u);
        }
        if (step == host::Step::Stop) {
            EXPECT_TRUE(client.hub().tabs().empty());
        }
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"initialise", "start", "hub loaded", "sign in", "tab created",
                                              "sign out", "stop", "unload", "last release"}));
    EXPECT_EQ(client.plugin(), nullptr);
    // Any name printed here is a host object that the plug-in still holds after its last release.
    EXPECT_TRUE(client.heldReferences().empty()) << ::testing::PrintToString(client.heldReferences());
    // The layout library was started by initialise and must be shut down again before the module
    // goes.
    EXPECT_FALSE(QZ::CTklApp::IsInitialized());
    EXPECT_EQ(client.unload(), S_OK);
}

// The host may unload a plug-in that never signed in, and initialise the same object again.
TEST_F(LifecycleTest, UnloadWithoutSignInGivesBackEveryHostReference) {
    // The second round shows that unloading leaves the object fit for use again, and that nothing
    // held over from the first round builds up.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(client.initialise(), S_OK);
        ASSERT_EQ(client.start(), S_OK);
        // Stop is called without any sign-in, so it must cope with there being no tab and no bound
        // service.
        ASSERT_EQ(client.stop(), S_OK);
        ASSERT_EQ(client.uninitialise(), S_OK);
        EXPECT_TRUE(client.heldReferences().empty())
            << "round " << round << ": " << ::testing::PrintToString(client.heldReferences());
    }
}

TEST_F(LifecycleTest, UnloadResetsTheConfigurationSoTheNextInitialiseReadsItAfresh) {
    signedIn(5);
    ASSERT_EQ(client.signOut(), S_OK);
    ASSERT_EQ(client.stop(), S_OK);
    ASSERT_EQ(client.uninitialise(), S_OK);

    // The same object initialised again, with meetings switched off meanwhile.
    closeGate();
    // The gate was closed only after the unload. Settings remembered from the first run would
    // still have it open here.
    ASSERT_EQ(client.initialise(), S_OK);
    ASSERT_EQ(client.signIn(), S_OK);
    // Both totals stay at one from the first sign-in, so the second added no tab and started no
    // feature set.
    EXPECT_EQ(client.hub().added().size(), 1u);
    EXPECT_EQ(world().calls().count("startFeatureSets"), 1u);
}

}  // namespace
}  // namespace lifecycle_test
