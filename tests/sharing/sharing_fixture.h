// The module signed in through the stand-in host with chats open: their toolbars, windows and conversations, the
// Share buttons the host shows, the dialogs on screen and the framework's desktop-share events.
#pragma once

#include <string>
#include <vector>

#include "../lifecycle/lifecycle_fixture.h"
#include "fw/DesktopShareEvents.h"
#include "fw/StandIns.h"
#include "host/SelectionContexts.h"
#include "tkl/TklWindow.h"

namespace sharing_test {

// Layout ids, as dialogs() compares them with a window's element id.
inline constexpr int kReminder = 40220;
inline constexpr int kStarting = 40233;
inline constexpr int kReInvitation = 40236;
inline constexpr int kLeave = 40251;
inline constexpr int kWarning = 20138;

// The signed-in user; the three below are the contacts SetUp adds, used as peers.
inline const std::string kUser = "ana@corp.example";
inline const std::string kBo = "bo@corp.example";
inline const std::string kCy = "cy@corp.example";
inline const std::string kDee = "dee@corp.example";

// Tests call signIn, open chats, then act through press, click or raise. Those three pump the
// client until idle before returning, so a test can check dialogs, buttons and records straight
// away.
class SharingTest : public lifecycle_test::LifecycleTest {
protected:
    // Prepares the world but doesn't sign in, so a test can still change the configuration or
    // contacts before it calls signIn.
    void SetUp() override {
        LifecycleTest::SetUp();
        world().signedInUser(kUser);
        world().config().set(u"Meetings_Enabled", u"TRUE");
        world().config().set(u"PresenceServerType", u"Meravo");
        world().contacts().add({.uri = kBo, .displayName = "Bo Berg"});
        world().contacts().add({.uri = kCy, .displayName = "Cy Chen"});
        world().contacts().add({.uri = kDee, .displayName = "Dee Dunn"});
    }

    void signIn() { signedIn(); }

    // A conversation the framework knows, with its window and toolbar shown by the host.
    void openChat(LONG toolbarId, fw::ConversationInfo conversation,
                  const std::u16string& toolbarName = host::kChatToolbarName) {
        // The framework learns of the conversation before the host announces its window and
        // toolbar, which refer to it by id.
        world().conversations().add(conversation);
        // Window ids derive from the toolbar's, 3 giving 300, so distinct toolbars get distinct
        // windows.
        client.conversationWindowCreated(toolbarId * 100);
        client.conversationSelected(toolbarId * 100, conversation.id);
        client.toolbarCreated(toolbarId, toolbarName, host::chatContext(conversation.id, conversation.participants));
        client.pumpUntilIdle();
    }
    void openChatWith(LONG toolbarId, int conversationId, const std::string& peer) {
        openChat(toolbarId, {.id = conversationId, .participants = {peer}});
    }

    // The Share button on a toolbar; null when there is none.
    const host::ToolbarButton* shareButton(LONG toolbarId) {
        // Found by its label, since the plug-in id that the host's calls need is not fixed here.
        for (const host::ToolbarButton& b : client.toolbar().buttonsOf(toolbarId))
            if (b.buttonName == u"Share")
                return client.toolbar().button(toolbarId, b.pluginId);
        return nullptr;
    }
    // False for a missing button as well as a disabled one; use shareButton to tell them apart.
    bool shareEnabled(LONG toolbarId) {
        const host::ToolbarButton* b = shareButton(toolbarId);
        return b && b->enabled;
    }
    // False when there is no Share button or the host reports that the press did not happen.
    bool press(LONG toolbarId) {
        const host::ToolbarButton* b = shareButton(toolbarId);
        if (!b)
            return false;
        const bool pressed = client.pressToolbarButton(toolbarId, b->pluginId);
        client.pumpUntilIdle();
        return pressed;
    }

    fw::DesktopShareEvents ds() { return fw::DesktopShareEvents(world()); }
    // Pumps once, after the whole callable; several events raised inside one call are therefore
    // delivered without a pump between them.
    void raise(const std::function<void(fw::DesktopShareEvents&)>& event) {
        fw::DesktopShareEvents events = ds();
        event(events);
        client.pumpUntilIdle();
    }

    // The top-level windows of a layout now on screen.
    static std::vector<HWND> dialogs(int layoutId) {
        std::vector<HWND> out;
        for (HWND hwnd : win32::LiveWindows()) {
            QZ::CTklWin* win = QZ::CTklWin::FromHWND(hwnd);
            // Child controls, other layouts, hidden windows and windows unknown to the toolkit are
            // passed over.
            if (win && !win->GetParent() && win->GetElementID() == layoutId && IsWindowVisible(hwnd))
                out.push_back(hwnd);
        }
        return out;
    }
    // The first match, or null when none is open. Use dialogs() where the number matters.
    static HWND dialog(int layoutId) {
        std::vector<HWND> open = dialogs(layoutId);
        return open.empty() ? nullptr : open.front();
    }
    static QZ::CTklWin* control(HWND dialogWindow, int ctrlId) {
        QZ::CTklWin* win = QZ::CTklWin::FromHWND(dialogWindow);
        return win ? win->GetDlgItem(ctrlId) : nullptr;
    }
    // Returns void because ASSERT_NE leaves the function with a plain return. The dialog is looked
    // up anew on each call, so no handle is kept across a close.
    void click(int layoutId, int ctrlId) {
        QZ::CTklWin* c = control(dialog(layoutId), ctrlId);
        ASSERT_NE(c, nullptr) << "no control " << ctrlId << " on " << layoutId;
        c->Click();
        client.pumpUntilIdle();
    }
    static std::u16string text(int layoutId, int ctrlId) {
        QZ::CTklWin* c = control(dialog(layoutId), ctrlId);
        return c ? c->GetText() : std::u16string(u"<none>");
    }

    // Copies of the desktop-share records sent since the test began, in sending order; other
    // telemetry is left out.
    std::vector<fw::SentTelemetryRecord> shareRecords() {
        std::vector<fw::SentTelemetryRecord> out;
        for (auto& r : world().telemetry().sent())
            if (r.eventName == "im_only_desktop_share")
                out.push_back(r);
        return out;
    }
    static std::string field(const fw::SentTelemetryRecord& record, const std::string& key) {
        for (auto& f : record.fields)
            if (f.key == key)
                return f.value;
        return "<none>";
    }
};

}  // namespace sharing_test
