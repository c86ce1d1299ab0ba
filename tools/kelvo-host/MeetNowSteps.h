// The demo's Meet Now steps: a group chat's toolbar shows Meet Now; pressing it brings the wait dialog until the
// framework starts the meeting; an invitee declines and gets the re-invitation dialog; an error shows the warning;
// the meeting ends; a persistent chat room with a running personal room shows "Join in Meravo". Each step prints
// the toolbar buttons, the dialogs on the screen, the toasts, the framework calls, the usage counts and the
// telemetry records it brought.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>

#include "fw/Events.h"
#include "host/Client.h"

namespace demo {

class MeetNowSteps {
public:
    explicit MeetNowSteps(host::Client& client) : m_client(client) {}

    // The step's work; false for a name that is not a Meet Now step.
    bool run(const std::string& step);
    // What the step brought (after the loop has run).
    void report();

private:
    fw::World& world() { return m_client.framework(); }
    void raise(const char* what, const std::function<void(fw::MeetingEvents&)>& event);
    bool click(int layoutId, int ctrlId, const char* what);
    void press(long toolbarId);
    void printDialogs();

    host::Client& m_client;
    size_t m_usageShown = 0;
    size_t m_recordsShown = 0;
};

}  // namespace demo
