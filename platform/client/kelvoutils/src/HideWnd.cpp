#include "kelvoutils/HideWnd.h"

#include <memory>

#include "MeetingObserver.h"

namespace {

constexpr WCHAR kClassName[] = u"KelvoHideWnd";
constexpr UINT kObserverCallMessage = WM_USER + 100;

using ObserverCall = std::function<void(IMeetingObserver&)>;

}  // namespace

CHideWnd* CHideWnd::GetInstance() {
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
    m_hWnd = CreateWindowExW(0, kClassName, kClassName, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

void CHideWnd::DestroyWindow() {
    if (m_hWnd && IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

void CHideWnd::RegisterObserver(IMeetingObserver* observer) { m_pObserver = observer; }

void CHideWnd::UnregisterObserver() { m_pObserver = nullptr; }

bool CHideWnd::PostObserverCall(std::function<void(IMeetingObserver&)> call) {
    if (!m_hWnd || !call)
        return false;
    auto* pending = new ObserverCall(std::move(call));
    if (PostMessageW(m_hWnd, kObserverCallMessage, 0, reinterpret_cast<LPARAM>(pending)))
        return true;
    delete pending;
    return false;
}

LRESULT CALLBACK CHideWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kObserverCallMessage) {
        std::unique_ptr<ObserverCall> call(reinterpret_cast<ObserverCall*>(lParam));
        // The observer is read when the call runs: one unregistered meanwhile is not called.
        if (IMeetingObserver* observer = GetInstance()->m_pObserver)
            (*call)(*observer);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
