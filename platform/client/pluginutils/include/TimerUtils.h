// Function timers on the calling thread's message loop: the function runs at every interval until EndTimer.
#pragma once

#include <functional>

#include "win32/types.h"

#ifndef PLUGINUTILS_API
#define PLUGINUTILS_API __attribute__((visibility("default")))
#endif

namespace pluginutils {

class PLUGINUTILS_API TimerUtils {
public:
    // Returns the timer id (never 0), or 0 when the timer could not be set. The function runs on the thread that
    // set the timer, as its loop delivers the ticks. tolerance and periodic are accepted as the client's library
    // takes them; the timer always repeats.
    static UINT_PTR SetTimer(std::function<void()> function, UINT intervalMs, UINT tolerance, bool periodic);
    // Stops the timer; an id that is not running is ignored. Safe from inside the timer's own function.
    static void EndTimer(UINT_PTR id);
};

}  // namespace pluginutils
