// The window manager's state, shared by the window sources. Everything here is guarded by Wm().lock; window
// procedures and other outside code are never called with it held.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include <win32/testing.h>

#include "core_internal.h"

namespace w32core {

struct WindowClass {
    std::u16string name;
    std::u16string key;  // upper-cased name
    HINSTANCE instance = nullptr;
    WNDPROC proc = nullptr;
    UINT style = 0;
    int wndExtra = 0;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    ATOM atom = 0;
    int windows = 0;
};

enum class Life { Alive, Destroying, Dead };

struct Window {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    HWND parent = nullptr;  // the parent of a WS_CHILD window
    HWND owner = nullptr;   // the owner of a top-level window
    bool messageOnly = false;
    std::vector<HWND> children;  // z-order: front is the top (GW_CHILD)
    RECT rect{};                 // parent-client coordinates (screen for top-level windows)
    RECT normalRect{};           // the rectangle to restore to while minimised or maximised
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string text;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<unsigned char> extra;
    bool hasUpdate = false;
    RECT update{};
    bool erase = false;     // the update region was invalidated with erasing: BeginPaint sends WM_ERASEBKGND
    bool needSize = false;  // top-level windows get WM_SIZE/WM_MOVE when first shown
    UINT dpi = 0;           // 0: the top-level window's, or 96
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    HMENU sysMenu = nullptr;
    Life life = Life::Alive;
};

struct SentCall {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
    DWORD senderThread = 0;
};

struct Queue {
    DWORD thread = 0;
    bool alive = true;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentCall>> incoming;
    std::condition_variable cv;
    bool quit = false;
    int quitCode = 0;
    HWND focus = nullptr;
    HWND active = nullptr;
    int modalDepth = 0;
    DWORD lastMessageTime = 0;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC proc;
    ULONGLONG due;
    DWORD thread;
};

struct MenuItem {
    UINT flags;
    UINT_PTR id;
    std::u16string text;
    ULONG_PTR data = 0;  // an owner-drawn item's item data
};

struct WindowManager {
    std::mutex lock;
    std::map<HWND, std::shared_ptr<Window>> windows;  // handles only grow, so this is creation order
    std::vector<HWND> topLevels;                      // z-order, front is the top
    std::vector<HWND> messageWindows;
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::map<DWORD, std::shared_ptr<Queue>> queues;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimer = 1;
    uintptr_t nextHandle = 0x00010010;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    std::map<int, bool> keys;
    POINT cursor{};
    bool logAll = false;
    std::set<HWND> logged;
    std::vector<win32::LoggedMessage> log;
    std::vector<std::pair<UINT, DWORD>> filterCalls;
    std::map<std::u16string, UINT> registeredMessages;
    UINT nextRegisteredMessage = 0xC000;
    std::map<HMENU, std::vector<MenuItem>> menus;
    uintptr_t nextMenu = 0x20000010;
    std::deque<std::function<void()>> modalScripts;
};

WindowManager& Wm();

// With the lock held.
Window* FindWindow_L(HWND hwnd);  // alive or being destroyed
// The same, or null with ERROR_INVALID_WINDOW_HANDLE set, as the API reports a bad handle.
Window* FindWindowOrFail_L(HWND hwnd);
Queue& MyQueue_L();
Queue* QueueOf_L(DWORD thread);

// BeginPaint's half in the window manager: the update rectangle (false when there is none), validated, and whether
// it is to be erased, which it clears.
bool TakeUpdate(HWND hwnd, RECT* update, bool* erase);

// Calls the window's procedure (logging it); 0 for a window that is gone.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void Notify_L(DWORD thread);

}  // namespace w32core
