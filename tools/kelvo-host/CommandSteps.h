// The demo's steps for the Meetings tab's commands: the context menu over the next meeting with its items and their
// enabling, Ctrl+J joining it, and the attendee-reminder dialog sending the hosted meeting's reminders, with the
// instant-message commands and e-mails that left (pictured with --shots).
#pragma once

#include <cstddef>
#include <string>

#include "host/Client.h"

namespace demo {

class CommandSteps {
public:
    explicit CommandSteps(host::Client& client) : m_client(client) {}

    // The step's work; false for a name that is not a command step.
    bool run(const std::string& step, HWND tab);

private:
    fw::World& world() { return m_client.framework(); }
    // False (and the step failed) when no menu showed.
    bool showMenu(HWND tab, const std::u16string& choose);
    bool selectRow(HWND tab, const std::u16string& title);
    void joinKey();
    void remind(HWND tab);

    host::Client& m_client;
};

}  // namespace demo
