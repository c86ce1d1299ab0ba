/*
 * Runs callbacks on Windows timers through one hidden message-only window. SetTimer stores the
 * function under a new id and starts a window timer with that id; WM_TIMER looks the function up
 * and calls it. It repeats until EndTimer removes it. One mutex guards the shared state.
 */
#include "TimerUtils.h"

#include <map>
#include <mutex>

#include <windows.h>

namespace pluginutils {

namespace {

constexpr WCHAR kClassName[] = u"PluginUtilsTimerWnd";

struct Timers {
    std::mutex mutex;
    HWND window = nullptr;
    // Starts at 1, because SetTimer returns 0 for failure.
    UINT_PTR nextId = 1;
    std::map<UINT_PTR, std::function<void()>> functions;
};

Timers& timers() {
    static Timers* s_timers = new Timers();
    return *s_timers;
}

LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_TIMER)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    std::function<void()> function;
    {
        Timers& t = timers();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = t.functions.find(wParam);
        // KillTimer does not remove a WM_TIMER already in the queue, so a message can arrive after
        // its timer was ended.
        if (it == t.functions.end())
            return 0;
        // A copy, so the function may end its own timer while it runs.
        function = it->second;
    }
    // Called with the mutex released, since the function may call SetTimer or EndTimer, which lock
    // it again.
    function();
    return 0;
}

// The timers' window lives on the thread that set the first timer, as the toasts do.
HWND TimerWindow() {
    // The caller must hold the mutex.
    Timers& t = timers();
    if (t.window && IsWindow(t.window))
        return t.window;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &TimerWindowProc;
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    t.window = CreateWindowExW(0, kClassName, kClassName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    return t.window;
}

}  // namespace

UINT_PTR TimerUtils::SetTimer(std::function<void()> function, UINT intervalMs, UINT, bool) {
    if (!function)
        return 0;
    Timers& t = timers();
    std::lock_guard<std::mutex> lock(t.mutex);
    HWND window = TimerWindow();
    if (!window)
        return 0;
    UINT_PTR id = t.nextId++;
    // The mutex is still held here, so a tick cannot look for the function before it is stored
    // below.
    if (!::SetTimer(window, id, intervalMs, nullptr))
        return 0;
    t.functions[id] = std::move(function);
    return id;
}

void TimerUtils::EndTimer(UINT_PTR id) {
    Timers& t = timers();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.functions.erase(id) && t.window)
        ::KillTimer(t.window, id);
}

}  // namespace pluginutils
