// The built module in the stand-in host: the framework's sign-on request reaches the library beside the module,
// and neither the hidden sign-on window nor a pending request outlives the module.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include <windows.h>

#include "HostTestSupport.h"
#include "ScratchFolder.h"
#include "fw/Events.h"
#include "fw/StandIns.h"
#include "host/Client.h"
#include "qvSSO.h"
#include "win32/testing.h"

namespace {

class ModuleSSOTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.empty());
        win32::SetShellFolderRoot(m_root.string());
        ASSERT_PLUGIN_LOADED(client);
        ASSERT_EQ(client.initialise(), S_OK);
        ASSERT_EQ(client.start(), S_OK);
        ASSERT_EQ(client.hubLoaded(5), S_OK);
        ASSERT_EQ(client.signIn(), S_OK);
        client.pumpUntilIdle();
    }
    void TearDown() override {
        if (m_library)
            FreeLibrary(m_library);
    }

    // The library the module loaded: the same file, so the same instance.
    qvsso::StandIn* library() {
        if (!m_library)
            m_library = LoadLibraryA(KELVO_BIN_DIR "/MeetingSDK/qvSSO.dll");
        auto face = m_library ? reinterpret_cast<PFN_QVSSOStandIn>(GetProcAddress(m_library, "QVSSOStandIn")) : nullptr;
        return face ? face() : nullptr;
    }

    // The window the library was set up with, from its QVSSOInit call.
    HWND initWindow() {
        for (const std::string& call : library()->calls()) {
            void* p = nullptr;
            if (std::sscanf(call.c_str(), "QVSSOInit %p", &p) == 1)
                return static_cast<HWND>(p);
        }
        return nullptr;
    }

    testsupport::ScratchFolder m_scratch{"kelvo-account"};
    const std::filesystem::path m_root = m_scratch.path();
    host::Client client;
    HMODULE m_library = nullptr;
};

}  // namespace

TEST_F(ModuleSSOTest, FrameworksRequestIsAnsweredWithATicket) {
    fw::MeetingEvents events{client.framework()};
    events.signInBySSO("https://sso.example");
    client.pumpUntilIdle();

    ASSERT_NE(library(), nullptr);
    EXPECT_EQ(library()->pendingSite(), u"https://sso.example");
    ASSERT_TRUE(library()->answer(1, u"<username>ann</username><ticket>T</ticket><timetolive>30</timetolive>"));
    EXPECT_EQ(client.framework().calls().last("MeetingAccountService::setSSOTicket"),
              "https://sso.example, ann, " + fw::MeetingAccountServiceStandIn::secretText("T") + ", 30");
}

TEST_F(ModuleSSOTest, SignOnWindowAndPendingRequestGoWithTheModule) {
    fw::MeetingEvents events{client.framework()};
    events.signInBySSO("https://sso.example");
    client.pumpUntilIdle();
    ASSERT_NE(library(), nullptr);
    library()->answer(0, nullptr);
    HWND window = initWindow();
    ASSERT_TRUE(IsWindow(window));

    ASSERT_EQ(client.signOut(), S_OK);
    ASSERT_EQ(client.signIn(), S_OK);  // the window is kept across sign-outs
    client.pumpUntilIdle();
    EXPECT_TRUE(IsWindow(window));
    events.signInBySSO("https://late.example");  // still pending when the module goes
    client.pumpUntilIdle();
    EXPECT_EQ(library()->pendingSite(), u"https://late.example");

    ASSERT_EQ(client.signOut(), S_OK);
    ASSERT_EQ(client.stop(), S_OK);
    ASSERT_EQ(client.uninitialise(), S_OK);
    ASSERT_EQ(client.unload(), S_OK);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(library()->pendingSite(), u"");  // the library no longer holds the module's sink
}

// The library may answer on a thread of its own; the answer waits for the user-interface thread's loop.
TEST_F(ModuleSSOTest, AnAnswerFromTheLibrarysThreadIsHandedToTheUserInterfaceThread) {
    fw::MeetingEvents events{client.framework()};
    events.signInBySSO("https://sso.example");
    client.pumpUntilIdle();
    ASSERT_NE(library(), nullptr);
    std::thread([&] {
        library()->answer(1, u"<username>ann</username><ticket>T</ticket><timetolive>30</timetolive>");
    }).join();
    EXPECT_EQ(client.framework().calls().count("MeetingAccountService::setSSOTicket"), 0u);
    client.pumpUntilIdle();
    EXPECT_EQ(client.framework().calls().last("MeetingAccountService::setSSOTicket"),
              "https://sso.example, ann, " + fw::MeetingAccountServiceStandIn::secretText("T") + ", 30");
}
