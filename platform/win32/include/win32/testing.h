// Test and driver controls of the Windows stand-in: the manual clock, message logs, loop pumping, modal
// scripts, window DPI, key state and what the stand-in recorded instead of doing.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win32/types.h"

namespace win32 {

// Replaces the real clock while it lives. Its value is LOCAL wall time in the process's zone (TZ); system time
// and ticks move with it. Due timers fire as the loop runs after it moves. The real clock is back at destruction.
class W32_API ManualClock {
public:
    ManualClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(std::chrono::milliseconds by);
    // Moves to a local wall time (forward or back); ticks only ever go forward.
    void set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);
    // Milliseconds since 1970-01-01 UTC.
    long long unixMilliseconds() const;
};

// Sets the process's zone (TZ, e.g. "Europe/Berlin" or "UTC") for everything that converts local time.
W32_API void SetTimeZone(const char* tz);

// Message logs: every message delivered to a window procedure (sent, posted, timers, paints) while logging.
struct LoggedMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const LoggedMessage&) const = default;
};
// A null window logs every window.
W32_API void StartMessageLog(HWND hwnd = nullptr);
W32_API void StopMessageLog(HWND hwnd = nullptr);
// The messages logged for the window (null: every window's, in order); kept after the window is gone.
W32_API std::vector<LoggedMessage> MessageLog(HWND hwnd = nullptr);
// Only the message numbers, handy for comparing sequences.
W32_API std::vector<UINT> MessageNumbers(HWND hwnd = nullptr);
W32_API void ClearMessageLog();

// Runs the calling thread's loop until idle (see W32PumpUntilIdle); returns the messages delivered.
W32_API int PumpUntilIdle();
// Every live window, in creation order.
W32_API std::vector<HWND> LiveWindows();

// Sets the window's DPI and, when that changes it, sends WM_DPICHANGED (wParam = MAKEWPARAM(dpi, dpi), lParam =
// the suggested window rectangle, scaled from the current one about its top-left corner). notify false only
// records the new value.
W32_API void SetWindowDpi(HWND hwnd, UINT dpi, bool notify = true);

// Key state answered by GetKeyState/GetAsyncKeyState.
W32_API void SetKeyState(int virtualKey, bool down);
W32_API void ReleaseAllKeys();
// The user presses and releases a key: WM_KEYDOWN and WM_KEYUP (WM_SYSKEYDOWN/UP for F10 and while Alt is held)
// posted to the calling thread's focus window, or its active window when none has the focus. The key reads as
// held (GetKeyState) from the moment the loop takes the key-down until it takes the key-up, as on Windows.
// False when no window would get the key.
W32_API bool PressKey(int virtualKey);

// What the stand-in recorded.
W32_API std::vector<std::pair<UINT, DWORD>> MessageFilterCalls();
struct ShellExecuteCall {
    HWND hwnd;
    std::u16string verb;
    std::u16string file;
    std::u16string parameters;
    std::u16string directory;
    int show;
};
W32_API std::vector<ShellExecuteCall> ShellExecuteCalls();
W32_API void ClearShellExecuteCalls();
W32_API bool ThreadLibraryCallsDisabled(HMODULE module);
// The standard cursor id (32512 arrow, 32649 hand...) of the cursor last set with SetCursor; 0 for none.
W32_API int CurrentCursorId();

// The shell folders' root and the Windows-to-Linux path mapping (see win32/shell.h).
W32_API void SetShellFolderRoot(const std::string& path);
W32_API std::string ShellFolderRoot();
W32_API std::string MapPath(const std::u16string& windowsPath);

// The pop-up menu whose loop (TrackPopupMenu) runs on the calling thread, innermost first: its menu and window;
// null when none is open.
W32_API HMENU OpenMenu();
W32_API HWND OpenMenuWindow();
// The user clicks the item with that command id in the open menu: false (and the menu stays open) when there is
// no open menu or the item is missing, grayed, disabled, a separator or a submenu.
W32_API bool ChooseMenuItem(UINT id);
// The user closes the open menu without a choice (Esc, or a click outside it); false when none is open.
W32_API bool DismissMenu();

// Every library load asked for, in order: the function, the name as given and the flags.
struct LoadLibraryCall {
    std::string function;  // "LoadLibraryW", "LoadLibraryA", "LoadLibraryExW"
    std::u16string name;
    DWORD flags = 0;
};
W32_API std::vector<LoadLibraryCall> LoadLibraryCalls();

// Modal loops currently running on the calling thread.
W32_API int ModalLoopDepth();
W32_API size_t PendingModalScripts();
W32_API void ClearModalScripts();

}  // namespace win32

// Queues an action that the next nested modal loop (W32RunModalLoop) runs, once, when it finds its queue empty.
// Actions run in the order they were queued, one per idle moment.
W32_API void W32ScriptModalIdle(std::function<void()> action);
