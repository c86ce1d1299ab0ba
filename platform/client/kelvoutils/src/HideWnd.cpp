/*
 * Carries observer calls from other threads to the thread that owns a hidden window.
 * PostObserverCall queues the call and posts one message for it; WindowProc takes one queued call
 * per message, oldest first, and runs it on the window's thread. Initialize must come first, on a
 * thread that pumps messages.
 */
#include "kelvoutils/HideWnd.h"

#include "MeetingObserver.h"

namespace {

constexpr WCHAR kClassName[] = u"KelvoHideWnd";
constexpr UINT kObserverCallMessage = WM_USER + 100;

using ObserverCall = std::function<void(IMeetingObserver&)>;

}  // namespace

CHideWnd* CHideWnd::GetInstance() {
    // Created on first use and never deleted, so it stays valid during static destruction at exit.
    static CHideWnd* s_instance = new CHideWnd();
    return s_instance;
}

void CHideWnd::Initialize() {
    if (m_hWnd && IsWindow(m_hWnd))
        return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CHideWnd::WindowProc;
    wc.hInstance = nullptr;
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    // HWND_MESSAGE makes it message-only: never shown and not reached by broadcasts.
    m_hWnd = CreateWindowExW(0, kClassName, kClassName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

void CHideWnd::DestroyWindow() {
    if (m_hWnd && IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    // The messages that would have run them went with the window.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    m_pending.clear();
}

void CHideWnd::RegisterObserver(IMeetingObserver* observer) { m_pObserver = observer; }

void CHideWnd::UnregisterObserver() { m_pObserver = nullptr; }

bool CHideWnd::PostObserverCall(std::function<void(IMeetingObserver&)> call) {
    if (!m_hWnd || !call)
        return false;
    // Held across the post, so a failure's pop_back removes this call and not another thread's.
    std::lock_guard<std::mutex> lock(m_pendingLock);
    m_pending.push_back(std::move(call));
    if (PostMessageW(m_hWnd, kObserverCallMessage, 0, 0))
        return true;
    m_pending.pop_back();
    return false;
}

LRESULT CALLBACK CHideWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kObserverCallMessage) {
        CHideWnd* self = GetInstance();
        ObserverCall call;
        {
            // Released before the call runs, so that the observer may post again without deadlock.
            std::lock_guard<std::mutex> lock(self->m_pendingLock);
            if (self->m_pending.empty())
                return 0;
            call = std::move(self->m_pending.front());
            self->m_pending.pop_front();
        }
        // The observer is read when the call runs: one unregistered meanwhile is not called.
        if (IMeetingObserver* observer = self->m_pObserver)
            call(*observer);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
