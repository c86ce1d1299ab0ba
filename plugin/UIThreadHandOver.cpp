/*
 * Brings work from other threads to the user-interface thread through a queue and a message-only
 * window. Run either calls a task directly or queues it and posts a message, on which the window
 * procedure empties the queue from the front. The state, the thread id, the window and the queue
 * sit in one object behind one mutex. Tasks are called with that mutex released, so a task may
 * itself call Run or Stop.
 */
#include "UIThreadHandOver.h"

#include <deque>
#include <mutex>
#include <thread>

#include <windows.h>

#include "MeetingPlugin.h"
#include "SecureString.h"

namespace {

constexpr UINT kRunHandedOver = WM_APP + 0x1F0;
const WCHAR kClassName[] = u"KelvoMeetingHandOverWindow";

enum class State { NotStarted, Running, Stopped };

struct HandOver {
    std::mutex mutex;
    State state = State::NotStarted;
    std::thread::id uiThread;
    HWND window = nullptr;
    std::deque<std::function<void()>> queue;
};

HandOver& Instance() {
    static HandOver* const instance = new HandOver();  // reached from framework threads: never destroyed
    return *instance;
}

// One message drains the whole queue, so messages posted for tasks already taken find it empty and
// do nothing. The state is read again before each task, which ends the loop if a task has called
// Stop.
void RunQueued() {
    HandOver& h = Instance();
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(h.mutex);
            if (h.queue.empty() || h.state != State::Running)
                return;
            task = std::move(h.queue.front());
            h.queue.pop_front();
        }
        task();
    }
}

LRESULT CALLBACK HandOverProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kRunHandedOver) {
        RunQueued();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void CUIThreadHandOver::Start() {
    HandOver& h = Instance();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = HandOverProc;
    wc.hInstance = g_hInstance;
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
    // A window belongs to the thread that creates it, so Start must run on the thread whose
    // message loop is to run the tasks.
    HWND window = CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, g_hInstance, nullptr);
    // Thread id, window and state change under one lock, so no other thread can see Running with
    // the window still unset.
    std::lock_guard<std::mutex> lock(h.mutex);
    h.uiThread = std::this_thread::get_id();
    h.window = window;
    h.state = State::Running;
}

void CUIThreadHandOver::Stop() {
    HandOver& h = Instance();
    // Declared outside the locked block so that the tasks are destroyed after the mutex is
    // released. Destroying their captures can run other code, which would deadlock if it came back
    // here for the lock.
    std::deque<std::function<void()>> dropped;
    HWND window;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        if (h.state != State::Running)
            return;
        h.state = State::Stopped;
        dropped.swap(h.queue);
        window = h.window;
        h.window = nullptr;
    }
    if (window)
        DestroyWindow(window);
    UnregisterClassW(kClassName, g_hInstance);
    dropped.clear();
}

bool CUIThreadHandOver::OnUIThread() {
    HandOver& h = Instance();
    std::lock_guard<std::mutex> lock(h.mutex);
    // The state is tested first because uiThread matches no running thread until Start sets it.
    return h.state == State::NotStarted || h.uiThread == std::this_thread::get_id();
}

void CUIThreadHandOver::Run(std::function<void()> task) {
    if (!task)
        return;
    HandOver& h = Instance();
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        // A call on the user-interface thread falls through to the direct call even after Stop.
        if (h.state != State::NotStarted && h.uiThread != std::this_thread::get_id()) {
            if (h.state == State::Running) {
                h.queue.push_back(std::move(task));
                // Posting under the lock keeps Stop from clearing the window between the state
                // check and the post. PostMessageW does not wait for the task, so the lock is held
                // only briefly.
                PostMessageW(h.window, kRunHandedOver, 0, 0);
            }
            // Stopped: the plug-in is being unloaded; the task goes with this call.
            return;
        }
    }
    task();
}

CUIThreadHandOver::Secret::Secret(std::string text) : m_text(std::move(text)) {}

CUIThreadHandOver::Secret::Secret(const Secret& other) : m_text(other.m_text) {}

// The resize only goes up to the capacity already there, so it allocates nothing and cannot break
// the noexcept promise.
CUIThreadHandOver::Secret::Secret(Secret&& other) noexcept : m_text(std::move(other.m_text)) {
    // A short text is copied out of the string's own storage rather than moved; that storage is overwritten.
    other.m_text.resize(other.m_text.capacity());
    SecureClearString(other.m_text);
}

CUIThreadHandOver::Secret::~Secret() { SecureClearString(m_text); }
