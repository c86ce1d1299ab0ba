// The demo's chat steps: a one-to-one chat's Share button pressed and confirmed, a share walked through, a decline
// and an error, then a screen-share invitation from a contact, accepted. Each step prints the toolbar buttons, the
// dialogs on the screen, the chat-window requests, the usage counts and the telemetry records it brought.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>

#include "fw/DesktopShareEvents.h"
#include "host/Client.h"
#include "tkl/TklWindow.h"

namespace demo {

// Every visible control of the dialog that shows a text, one line each, appended to out.
void describeControls(QZ::CTklWin* win, std::string& out);
// A dialog on the screen with its controls, when it is new or shows something other than when last printed;
// pictured the first time its layout shows these controls.
void printDialog(HWND dialog, const char* name, int layout);
// The visible top-level dialog of that layout; null when none is open.
HWND findDialog(int layoutId);
// The user clicks the control of the open dialog (says so, or that the dialog is not open); the loop runs after.
bool clickDialogControl(host::Client& client, int layoutId, int ctrlId, const char* what);
// Every toolbar the host shows with the plug-in's buttons on it, when they changed since last printed.
void printToolbarButtons(host::Client& client);
// The usage counts and telemetry records that came since the last call (the counts say how many were shown).
void printUsageAndTelemetry(host::Client& client, size_t& usageShown, size_t& recordsShown);

class SharingSteps {
public:
    // advance moves the demo's clock, so that a share lasts a while.
    SharingSteps(host::Client& client, std::function<void(int seconds)> advance)
        : m_client(client), m_advance(std::move(advance)) {}

    // The step's work; false for a name that is not a chat step.
    bool run(const std::string& step);
    // What the step brought (after the loop has run).
    void report();

private:
    fw::World& world() { return m_client.framework(); }
    void raise(const char* what, const std::function<void(fw::DesktopShareEvents&)>& event);
    bool click(int layoutId, int ctrlId, const char* what);
    void pressShare();
    void printButtons();
    void printDialogs();

    host::Client& m_client;
    std::function<void(int seconds)> m_advance;
    size_t m_recordsShown = 0;
    size_t m_usageShown = 0;
    size_t m_minimizedShown = 0;
};

}  // namespace demo
