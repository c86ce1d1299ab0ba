// The module kept in memory after an unload (something else loaded it too) and loaded again by the next host: the
// second sign-in works on the second framework only, none of the first one's objects being kept.
#include "tab_fixture.h"

#include "win32/utf.h"

namespace tabtest {
namespace {

struct Shown {
    std::vector<std::string> titles;
    std::vector<std::string> hosts;
    size_t records = 0;  // telemetry records this framework received
};

// One host's whole run: signs in with one meeting hosted by a contact of this framework, reads the tab's rows,
// then unloads the module as the client does. The host's framework goes at the end.
Shown RunOneHost(const std::string& id, const std::string& hostName, HRESULT& unloadAnswer) {
    Shown shown;
    host::Client client;
    fw::World& world = client.framework();
    world.signedInUser("ana@corp.example");
    world.meetingAccountUsable(true);
    world.config().set(u"DisableAllMeetingReminder", u"TRUE");
    world.contacts().add({.uri = "bo@corp.example", .email = "bo@corp.example", .displayName = hostName});
    world.meetings().add(MakeMeeting(id, kDay, 10, 0, 30));
    world.featureSets().outcome(fw::FeatureSetOutcome::Pending);
    EXPECT_EQ(client.load(hosttest::modulePath()), S_OK);
    client.initialise();
    client.start();
    client.hubLoaded(1);
    client.signIn();
    client.pumpUntilIdle();
    // The tab shows before the framework reports the meeting features ready.
    EXPECT_EQ(client.tabCreated(), 1);
    client.tabSelected();
    client.pumpUntilIdle();
    world.featureSets().reportStarted();
    client.pumpUntilIdle();
    HWND tab = client.hub().tabs().empty() ? nullptr : GetWindow(client.hub().tabs().begin()->second.parent, GW_CHILD);
    for (const host::TabRow& row : host::readMeetingsTab(tab).rows) {
        shown.titles.push_back(u8(row.title));
        shown.hosts.push_back(u8(row.host));
    }
    // A personal room started and ended by the framework is timed and written to this framework's telemetry.
    auto& rooms = world.meetingService().tqrCallbacks();
    rooms.deliver([](RQFSolvane::TQRMeetingCallback& cb) { cb.onTQRMeetingStarted(0, nullptr); });
    client.pumpUntilIdle();
    rooms.deliver([](RQFSolvane::TQRMeetingCallback& cb) { cb.onTQRMeetingEnded(nullptr); });
    client.pumpUntilIdle();
    shown.records = world.telemetry().sent().size();
    client.signOut();
    client.stop();
    client.uninitialise();
    unloadAnswer = client.unload();
    return shown;
}

TEST(ModuleReload, TheSecondHostsSignInShowsItsOwnRowsFromTheModuleKeptInMemory) {
    win32::SetTimeZone("UTC");
    W32SetUserLocale("en-US");
    win32::ManualClock clock{kYear, kMonth, kDay, 9, 0};
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kelvo-reload-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    win32::SetShellFolderRoot(root.string());

    // Another reference keeps the module mapped, with its process-wide objects, across both hosts.
    HMODULE held = LoadLibraryW(win32::Utf8ToUtf16(hosttest::modulePath()).c_str());
    ASSERT_NE(held, nullptr);
    HRESULT unloadAnswer = E_FAIL;
    const Shown first = RunOneHost("first", "Bo First", unloadAnswer);
    EXPECT_EQ(unloadAnswer, S_OK);  // the host freed its reference; the module stays for the other one
    EXPECT_EQ(GetModuleHandleW(win32::Utf8ToUtf16(hosttest::modulePath()).c_str()), held);
    EXPECT_EQ(first.titles, std::vector<std::string>{"Meeting first"});
    const Shown second = RunOneHost("second", "Bo Second", unloadAnswer);
    EXPECT_EQ(second.titles, std::vector<std::string>{"Meeting second"});
    ASSERT_EQ(second.hosts.size(), 1u);
    EXPECT_NE(second.hosts[0].find("Bo Second"), std::string::npos) << second.hosts[0];
    EXPECT_EQ(first.hosts.size(), 1u);
    EXPECT_EQ(first.records, 1u);
    EXPECT_EQ(second.records, 1u);
    FreeLibrary(held);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace tabtest
