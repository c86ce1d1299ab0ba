/*
 * Queues callbacks and runs them on the user interface thread or on a worker thread. post() picks
 * the queue from the current delivery setting. User interface tasks run one per posted window
 * message when a message loop exists, or in bulk through runPending(); worker tasks run in
 * workerLoop(). One mutex guards both queues and the flags, and it is released while a task runs
 * so that tasks may post further tasks.
 */
#include "fw/Dispatcher.h"

#include <cstdlib>
#include <cstring>

#include "win32/types.h"
#include "win32/window.h"

// The window functions are taken weakly: until the loop exists the queue is run by runPending alone.
extern "C" {
__attribute__((weak)) ATOM RegisterClassExW(const WNDCLASSEXW* wc);
__attribute__((weak)) HWND CreateWindowExW(DWORD, LPCWSTR, LPCWSTR, DWORD, int, int, int, int, HWND, HMENU, HINSTANCE,
                                           LPVOID);
__attribute__((weak)) BOOL DestroyWindow(HWND hwnd);
__attribute__((weak)) LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM);
__attribute__((weak)) BOOL PostMessageW(HWND, UINT, WPARAM, LPARAM);
__attribute__((weak)) LONG_PTR GetWindowLongPtrW(HWND, int);
__attribute__((weak)) LONG_PTR SetWindowLongPtrW(HWND, int, LONG_PTR);
}

namespace fw {

namespace {

constexpr UINT kRunOne = WM_APP + 0x3A1;
const WCHAR kClassName[] = u"RQFSolvaneCallbackWindow";

// A weak function that nothing defines has a null address, so this is true only when all seven are
// linked in.
bool LoopAvailable() {
    return RegisterClassExW && CreateWindowExW && DestroyWindow && DefWindowProcW && PostMessageW &&
           GetWindowLongPtrW && SetWindowLongPtrW;
}

LRESULT DispatcherWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kRunOne) {
        // The pointer is zero before the constructor stores it and after the destructor clears it;
        // a message arriving then is swallowed.
        if (auto* dispatcher = reinterpret_cast<Dispatcher*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            dispatcher->runOne();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

Dispatcher::Dispatcher() : m_uiThread(std::this_thread::get_id()) {
    // A whole test run can have every callback made from the worker, as a framework may do.
    if (const char* delivery = std::getenv("KELVO_FRAMEWORK_DELIVERY"); delivery && std::strcmp(delivery, "worker") == 0)
        m_delivery = DeliveryThread::Worker;
    if (LoopAvailable()) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DispatcherWindowProc;
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);  // fails harmlessly when a second world registers it again
        HWND hwnd = CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (hwnd) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            m_window = hwnd;
        }
    }
    // Started last, once the delivery setting and the window are in place.
    m_worker = std::thread([this] { workerLoop(); });
}

Dispatcher::~Dispatcher() {
    if (m_window) {
        SetWindowLongPtrW(static_cast<HWND>(m_window), GWLP_USERDATA, 0);
        DestroyWindow(static_cast<HWND>(m_window));
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that the worker cannot miss the change between testing its
        // condition and going to sleep. The worker still finishes its queue before join() returns,
        // whereas tasks left in the user interface queue are dropped without running.
        m_stopping = true;
    }
    m_cv.notify_all();
    m_worker.join();
}

// Affects later posts only; tasks already queued stay in the queue they were put in.
void Dispatcher::setDeliveryThread(DeliveryThread thread) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_delivery = thread;
}

DeliveryThread Dispatcher::deliveryThread() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_delivery;
}

void Dispatcher::post(std::function<void()> task) {
    bool ui;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ui = m_delivery == DeliveryThread::UserInterface;
        (ui ? m_uiQueue : m_workerQueue).push_back(std::move(task));
    }
    if (ui)
        wakeUserInterfaceThread();
    else
        m_cv.notify_all();
}

// Runs at most one task. An empty queue is normal here, for example when runPending() has already
// run the task a message was posted for.
bool Dispatcher::runOne() {
    std::function<void()> task;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_uiQueue.empty())
            return false;
        task = std::move(m_uiQueue.front());
        m_uiQueue.pop_front();
    }
    task();
    return true;
}

// Also runs tasks that are posted while it is draining, and counts them in the result.
int Dispatcher::runPending() {
    int ran = 0;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_uiQueue.empty())
                return ran;
            task = std::move(m_uiQueue.front());
            m_uiQueue.pop_front();
        }
        task();
        ++ran;
    }
}

void Dispatcher::waitForWorker() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough, since the last task leaves it before running. A worker task
    // must not call this: it would wait for itself.
    m_cv.wait(lock, [this] { return m_workerQueue.empty() && !m_workerBusy; });
}

void Dispatcher::workerLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [this] { return m_stopping || !m_workerQueue.empty(); });
        // Waking with an empty queue can only mean stopping, so queued work is finished first.
        if (m_workerQueue.empty())
            return;
        std::function<void()> task = std::move(m_workerQueue.front());
        m_workerQueue.pop_front();
        m_workerBusy = true;
        lock.unlock();
        task();
        lock.lock();
        m_workerBusy = false;
        // Wakes waitForWorker(), which sleeps on the same condition variable as the worker.
        m_cv.notify_all();
    }
}

void Dispatcher::wakeUserInterfaceThread() {
    // One message per call keeps the calls in order with everything else the loop delivers.
    if (m_window)
        PostMessageW(static_cast<HWND>(m_window), kRunOne, 0, 0);
}

}  // namespace fw
