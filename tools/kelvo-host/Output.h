// What the demo prints. By default a step says what the user saw and did and the framework calls that carry its
// meaning; --trace adds every framework call, host call, window message and log line. A step that does not do what
// it says records why, and the road stops after it with a failed status.
#pragma once

#include <string>

#include "host/Client.h"

namespace demo {

bool tracing();
void setTracing(bool on);

// The first thing the running step did not do as it says (later ones are dropped); answers ok.
bool check(bool ok, const std::string& what);
inline void fail(const std::string& what) { check(false, what); }
// The failure recorded since the last call, and clears it; "" when none.
std::string takeFailure();

// A text that may hold several lines: the first after the label, the rest indented under it.
void printBlock(const std::string& label, const std::string& text);
// A menu item's text as the user reads it: "&" access-key marks dropped, "&&" kept as one "&".
std::string withoutAccessMarks(const std::string& text);

// The framework calls since the last call: with --trace every one, else those that carry the meaning of a step
// (joins, shares, accounts, instant messages, e-mails, meetings started).
void showNewCalls(host::Client& client);

}  // namespace demo
