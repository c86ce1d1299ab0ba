// Shared helpers for tests that drive the built module through the stand-in host.
#pragma once

#include <string>

#include "host/Client.h"

namespace hosttest {

inline std::string modulePath() { return KELVO_MODULE_PATH; }

// Where a test's host should find the module: loads it into the client and fails the test when it does not load.
#define ASSERT_PLUGIN_LOADED(client) ASSERT_EQ((client).load(hosttest::modulePath()), S_OK)

}  // namespace hosttest
