// The demo's toast steps: the clock moves to five minutes before the next meeting and its reminder toast is
// printed whole; the user presses Join on it and the framework's join is printed; a contact sends an attendee
// reminder as an instant-message command and its alert toast is printed. With --shots each new toast is pictured
// as the host would draw its record: a plain card of its texts and buttons.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/Client.h"

namespace demo {

class ToastSteps {
public:
    // tick moves the demo's clock one second and runs what falls due.
    ToastSteps(host::Client& client, std::function<void()> tick) : m_client(client), m_tick(std::move(tick)) {}

    // The step's work; false for a name that is not a toast step.
    bool run(const std::string& step);

private:
    fw::World& world() { return m_client.framework(); }
    void moveToReminder();
    void pressJoin();
    void receiveAlert();

    host::Client& m_client;
    std::function<void()> m_tick;
    long m_reminderId = -1;
};

// Prints whole (and pictures) every toast the host showed since the last call.
void showNewToasts(host::Client& client);

// One toast's record as the host received it, every field the plug-in writes.
void printToast(const host::Toast& toast);
// The card a host would draw from the record; "" when pictures are off.
std::string pictureToast(const host::Toast& toast, const std::string& name);

}  // namespace demo
