// The module signed in on the stand-in host, with the chats and toolbars the Meet Now tests drive, and what the
// host and framework recorded of the Meet Now button and dialogs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "HostTestSupport.h"
#include "ScratchFolder.h"
#include "fw/Conversations.h"
#include "fw/Events.h"
#include "host/SelectionContexts.h"
#include "tkl/TklWindow.h"
#include "win32/testing.h"

namespace instant_test {

inline constexpr const char16_t* kMeetNowButton = u"AddMeetingButton";

inline std::string u8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class InstantMeetingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_root.empty());
        win32::SetShellFolderRoot(m_root.string());
        world().meetingAccountUsable(true);
        ASSERT_PLUGIN_LOADED(client);
    }

    fw::World& world() { return client.framework(); }
    fw::MeetingEvents events() { return fw::MeetingEvents(world()); }

    void signedIn() {
        ASSERT_EQ(client.initialise(), S_OK);
        ASSERT_EQ(client.start(), S_OK);
        ASSERT_EQ(client.hubLoaded(5), S_OK);
        ASSERT_EQ(client.signIn(), S_OK);
        client.pumpUntilIdle();
    }

    // A conversation of the framework and its chat toolbar shown by the host.
    void chat(LONG toolbarId, fw::ConversationInfo info, const char16_t* toolbarName = host::kChatToolbarName) {
        world().conversations().add(info);
        client.toolbarCreated(toolbarId, toolbarName, host::chatContext(info.id, info.participants));
        client.pumpUntilIdle();
    }

    // The Meet Now button the toolbar shows now; null when none.
    const host::ToolbarButton* meetNow(LONG toolbarId) {
        for (const auto& [key, button] : client.toolbar().buttons())
            if (key.first == toolbarId && button.buttonName == kMeetNowButton)
                return &button;
        return nullptr;
    }
    // The plug-in id of the Meet Now buttons, from the first one added; 0 before.
    LONG meetNowId() {
        for (const host::ToolbarCall& call : client.toolbar().calls())
            if (call.operation == "AddButton" && call.text == kMeetNowButton)
                return call.pluginId;
        return 0;
    }
    // The Meet Now controller's toolbar calls of that kind (the screen-sharing controller's are left out).
    size_t toolbarCalls(const std::string& operation) {
        const LONG id = meetNowId();
        size_t n = 0;
        for (const host::ToolbarCall& call : client.toolbar().calls())
            n += call.operation == operation && call.pluginId == id;
        return n;
    }
    bool press(LONG toolbarId) {
        const host::ToolbarButton* button = meetNow(toolbarId);
        if (!button)
            return false;
        const bool pressed = client.pressToolbarButton(toolbarId, button->pluginId);
        client.pumpUntilIdle();
        return pressed;
    }

    // The plug-in's top-level dialogs of a layout that are alive now.
    std::vector<QZ::CTklWin*> dialogs(int layoutId) {
        std::vector<QZ::CTklWin*> out;
        for (HWND hwnd : win32::LiveWindows()) {
            QZ::CTklWin* win = QZ::CTklWin::FromHWND(hwnd);
            if (win && win->GetElementID() == layoutId && !::GetParent(hwnd))
                out.push_back(win);
        }
        return out;
    }
    QZ::CTklWin* dialog(int layoutId) {
        auto all = dialogs(layoutId);
        return all.size() == 1 ? all[0] : nullptr;
    }
    std::u16string text(QZ::CTklWin* dialog, int ctrlId) {
        QZ::CTklWin* control = dialog ? dialog->GetDlgItem(ctrlId) : nullptr;
        return control ? control->GetText() : u"<none>";
    }

    bool loggedContaining(const std::string& part) const {
        for (const host::LogLine& l : client.logLines())
            if (l.textUtf8().find(part) != std::string::npos)
                return true;
        return false;
    }

    testsupport::ScratchFolder m_scratch{"kelvo-instant"};
    const std::filesystem::path m_root = m_scratch.path();
    host::Client client;
};

}  // namespace instant_test
