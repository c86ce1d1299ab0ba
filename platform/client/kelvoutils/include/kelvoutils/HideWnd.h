// The host's hidden window that delivers meeting-observer calls to the Meetings tab on the user-interface thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include <windows.h>

#ifndef KELVOUTILS_API
#define KELVOUTILS_API __attribute__((visibility("default")))
#endif

class IMeetingObserver;

class KELVOUTILS_API CHideWnd {
public:
    static CHideWnd* GetInstance();

    // Creates the hidden window on the calling thread, once.
    void Initialize();
    void DestroyWindow();
    void RegisterObserver(IMeetingObserver* observer);
    void UnregisterObserver();

    // Host side: hands one observer call to the window's thread; it runs there when an observer is registered.
    // False when the window does not exist.
    bool PostObserverCall(std::function<void(IMeetingObserver&)> call);

    HWND GetHwnd() const { return m_hWnd; }

private:
    CHideWnd() = default;
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    IMeetingObserver* m_pObserver = nullptr;
    // Calls waiting for the window's thread; one posted message each.
    std::mutex m_pendingLock;
    std::deque<std::function<void(IMeetingObserver&)>> m_pending;
};
