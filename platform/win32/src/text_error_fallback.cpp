// The thread's last-error slot, weak so that the core's own definition wins once it is linked in.
#include "text_internal.h"

namespace {
thread_local DWORD t_lastError = 0;
}

extern "C" {
__attribute__((weak)) void SetLastError(DWORD error) { t_lastError = error; }
__attribute__((weak)) DWORD GetLastError() { return t_lastError; }
}
