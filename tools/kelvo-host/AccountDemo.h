// The demo's account steps: the account dialog opened from the tab's Meet Now with no meeting account, an account
// added with the framework answering, chosen and deleted; then, in DPL mode, a single-sign-on site added and signed
// on through the sign-on library.
#pragma once

#include <windows.h>

#include "host/Client.h"

namespace demo {

void accountSteps(host::Client& client);
void ssoSteps(host::Client& client);

}  // namespace demo
