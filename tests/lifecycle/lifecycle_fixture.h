// The module loaded into the stand-in host with a data root of its own, and helpers over what the host recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "HostTestSupport.h"
#include "ScratchFolder.h"
#include "win32/testing.h"

namespace lifecycle_test {

inline std::string u8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.empty());
        win32::SetShellFolderRoot(m_root.string());
        ASSERT_PLUGIN_LOADED(client);
    }

    // Closes the meetings feature gate: meetings off and no calendar integration.
    void closeGate() {
        world().config().set(u"Meetings_Enabled", u"FALSE");
        world().config().set(u"CalendarIntegrationType", u"0");
    }

    fw::World& world() { return client.framework(); }

    // The log lines whose text equals text, at any level.
    std::vector<host::LogLine> lines(const std::string& text) const {
        std::vector<host::LogLine> out;
        for (const host::LogLine& l : client.logLines())
            if (l.textUtf8() == text)
                out.push_back(l);
        return out;
    }
    bool logged(int level, const std::string& text) const {
        for (const host::LogLine& l : lines(text))
            if (l.level == level)
                return true;
        return false;
    }
    // The plug-in's items in that host menu now.
    size_t itemsOf(LONG menuId) {
        size_t n = 0;
        for (const host::ShellMenuItem& item : client.shellMenu().items())
            n += item.menuId == menuId ? 1 : 0;
        return n;
    }
    bool loggedContaining(const std::string& part) const {
        for (const host::LogLine& l : client.logLines())
            if (l.textUtf8().find(part) != std::string::npos)
                return true;
        return false;
    }

    // The plug-in id the object kept at initialisation: the first id the runtime gave.
    LONG pluginId() const {
        auto& ids = const_cast<host::Client&>(client).runtime().pluginIds();
        return ids.empty() ? 0 : ids.front();
    }

    void signedIn(LONG hubId = 5) {
        ASSERT_EQ(client.initialise(), S_OK);
        ASSERT_EQ(client.start(), S_OK);
        ASSERT_EQ(client.hubLoaded(hubId), S_OK);
        ASSERT_EQ(client.signIn(), S_OK);
        client.pumpUntilIdle();
    }

    testsupport::ScratchFolder m_scratch{"kelvo-lifecycle"};
    const std::filesystem::path m_root = m_scratch.path();
    host::Client client;
};

}  // namespace lifecycle_test
