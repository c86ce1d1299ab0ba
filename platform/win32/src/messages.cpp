// Message queues: sent and posted messages, WM_PAINT and WM_TIMER made on demand, the loops built on them
// (GetMessageW, pumping until idle, nested modal loops) and the per-window message log.
#include <algorithm>
#include <chrono>

#include "window_internal.h"

namespace w32core {

WindowManager& Wm() {
    static WindowManager* wm = new WindowManager;  // never destroyed: threads and statics may outlive main
    return *wm;
}

namespace {

// A count rather than a flag, because a procedure answering one cross-thread send may wait on a
// send of its own and answer another meanwhile.
thread_local int t_inSend = 0;

// Retires the thread's queue when the thread ends: whoever waits on a send to it gets 0.
// The thread's queue, found without touching t_queue: code that runs while the thread ends (the destructors of
// statics on the main thread, later thread_locals) still calls the window functions.
thread_local Queue* t_current = nullptr;
thread_local bool t_ending = false;

struct QueueHolder {
    std::shared_ptr<Queue> queue;
    ~QueueHolder() {
        // Set before anything else, so a window function called later in the thread's exit does
        // not store a new queue in this holder once it is destroyed.
        t_ending = true;
        t_current = nullptr;
        if (!queue) return;
        WindowManager& wm = Wm();
        std::lock_guard g(wm.lock);
        queue->alive = false;
        // The senders sleep until done is set. Without this they would wait for ever on a thread
        // that can no longer answer.
        for (auto& call : queue->incoming) {
            call->done = true;
            Notify_L(call->senderThread);
        }
        queue->incoming.clear();
        wm.queues.erase(queue->thread);
        wm.timers.erase(std::remove_if(wm.timers.begin(), wm.timers.end(),
                                       [&](const Timer& t) { return t.thread == queue->thread; }),
                        wm.timers.end());
    }
};
thread_local QueueHolder t_queue;

}  // namespace

// The functions ending in _L expect the caller to hold the manager's lock. The mutex is not
// recursive, so they must not take it themselves. This one makes the queue on the thread's first
// use.
Queue& MyQueue_L() {
    if (!t_current) {
        auto q = std::make_shared<Queue>();
        q->thread = GetCurrentThreadId();
        Wm().queues[q->thread] = q;
        t_current = q.get();
        // A thread that is ending keeps this last queue in the manager's map for the rest of its life.
        if (!t_ending) t_queue.queue = q;
    }
    return *t_current;
}

// Null for a thread that has not made a queue yet as well as for one that has ended.
Queue* QueueOf_L(DWORD thread) {
    auto it = Wm().queues.find(thread);
    return it == Wm().queues.end() || !it->second->alive ? nullptr : it->second.get();
}

void Notify_L(DWORD thread) {
    if (Queue* q = QueueOf_L(thread)) q->cv.notify_all();
}

// A needless wake does no harm, because the waiting loops check their own condition again before
// they go on.
void WakeAllLoops() {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    for (auto& [id, q] : wm.queues) q->cv.notify_all();
}

// Keeps the time each timer has left when the clock jumps. With the clock going from 1000 to 50, a
// timer due at 1300 becomes due at 350, and one due at 900 becomes due at once, at 50.
void RebaseTimers(ULONGLONG oldNow, ULONGLONG newNow) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    for (Timer& t : wm.timers) t.due = t.due > oldNow ? newNow + (t.due - oldNow) : newNow;
}

// A window marked dead counts as missing even while its entry is still in the map.
Window* FindWindow_L(HWND hwnd) {
    auto it = Wm().windows.find(hwnd);
    if (it == Wm().windows.end() || it->second->life == Life::Dead) return nullptr;
    return it->second.get();
}

Window* FindWindowOrFail_L(HWND hwnd) {
    Window* w = FindWindow_L(hwnd);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

// Copies the procedure under the lock and calls it without, since procedures call back into
// functions that take the lock. A window that has vanished gives 0.
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        WindowManager& wm = Wm();
        std::lock_guard g(wm.lock);
        Window* w = FindWindow_L(hwnd);
        if (!w) return 0;
        proc = w->proc;
        // Logged before the call, so messages sent from inside a handler come after the one that
        // caused them. Pointers in lParam are kept as plain numbers, and what they pointed to may
        // be gone when the log is read.
        if (wm.logAll || wm.logged.count(hwnd)) wm.log.push_back({hwnd, msg, wParam, lParam});
    }
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

namespace {

// The whole chain up to the first window that is not a child must be visible. A child whose parent
// is missing counts as hidden.
bool IsVisible_L(Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!(w->style & WS_CHILD)) return true;
        w = FindWindow_L(w->parent);
    }
    return false;
}

// Climbs only through WS_CHILD windows, so a popup does not count as a descendant of its owner.
bool IsSelfOrDescendant_L(HWND ancestor, HWND hwnd) {
    for (Window* w = FindWindow_L(hwnd); w; w = (w->style & WS_CHILD) ? FindWindow_L(w->parent) : nullptr) {
        if (w->hwnd == ancestor) return true;
    }
    return false;
}

// A null filter takes everything, -1 takes only messages without a window, and a window handle
// also takes those of its children.
bool MatchesWindow_L(HWND filter, HWND hwnd) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return hwnd == nullptr;
    return hwnd && IsSelfOrDescendant_L(filter, hwnd);
}

bool MatchesRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

// Runs one cross-thread send addressed to this thread. The lock is released around the call.
bool RunIncoming(std::unique_lock<std::mutex>& lk, Queue& q) {
    if (q.incoming.empty()) return false;
    std::shared_ptr<SentCall> call = q.incoming.front();
    // Removed before the lock is released, because the procedure may itself wait on a send and
    // come back here, where it must not find the same call again.
    q.incoming.pop_front();
    lk.unlock();
    ++t_inSend;
    LRESULT r = CallProc(call->hwnd, call->msg, call->wParam, call->lParam);
    --t_inSend;
    lk.lock();
    // The result and done are set under one hold of the lock, so a sender that sees done also sees
    // its result.
    call->result = r;
    call->done = true;
    Notify_L(call->senderThread);
    return true;
}

// With keepQuit set, Quit means the quit is still in the queue and the caller's MSG was not filled
// in.
enum class Next { None, Message, Quit };

// Where input is posted: the focus window as the loop takes the message.
const HWND kInputTarget = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-7));

// Waits once for something to arrive, or for the thread's next timer to fall due.
void WaitOnce(std::unique_lock<std::mutex>& lk, Queue& q) {
    ULONGLONG now = Ticks();
    // All ones stands for no timer on this thread, and the wait then lasts until a notification.
    ULONGLONG nextDue = ~0ULL;
    for (const Timer& t : Wm().timers) {
        if (t.thread == q.thread && t.due < nextDue) nextDue = t.due;
    }
    if (nextDue == ~0ULL) {
        q.cv.wait(lk);
        return;
    }
    // A timer five seconds away waits one second at most, and then the caller looks again. The
    // lower bound of 1 ms keeps the loop from spinning when a due timer is shut out by the
    // caller's filter.
    ULONGLONG ms = nextDue > now ? nextDue - now : 0;
    // The manual clock wakes every loop when it moves; the bound keeps a real-clock wait honest.
    q.cv.wait_for(lk, std::chrono::milliseconds(ms < 1 ? 1 : (ms > 1000 ? 1000 : ms)));
}

// Windows' order: sent messages, posted messages, the quit flag, WM_PAINT, WM_TIMER.
Next GetNext(std::unique_lock<std::mutex>& lk, MSG* out, HWND filter, UINT min, UINT max, bool remove, bool wait,
             bool keepQuit) {
    WindowManager& wm = Wm();
    // A wake does not say what arrived, so each turn searches again from the top of the order.
    for (;;) {
        Queue& q = MyQueue_L();
        // Runs even when the caller will not wait, so PeekMessageW also answers sends. It must
        // finish before the posted queue is walked, because the handlers run without the lock and
        // may change that queue.
        while (RunIncoming(lk, q)) {
        }
        MSG m{};
        bool found = false;
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if (!MatchesWindow_L(filter, it->hwnd) || !MatchesRange(it->message, min, max)) continue;
            m = *it;
            // A posted WM_QUIT stays for the loop that owns it, as the quit flag does.
            if (keepQuit && m.message == WM_QUIT) return Next::Quit;
            // Input goes to the window that has the focus when the thread takes it.
            if (m.hwnd == kInputTarget) m.hwnd = q.focus ? q.focus : q.active;
            if (remove) {
                q.posted.erase(it);
                // The key state follows the keys as the thread takes them.
                if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) wm.keys[static_cast<int>(m.wParam)] = true;
                if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) wm.keys[static_cast<int>(m.wParam)] = false;
            }
            found = true;
            break;
        }
        // The quit flag ignores the caller's filter but yields to any matching posted message, so
        // what was queued before PostQuitMessage is still handled first.
        if (!found && q.quit) {
            m = MSG{};
            m.message = WM_QUIT;
            m.wParam = static_cast<WPARAM>(q.quitCode);
            if (keepQuit) return Next::Quit;
            if (remove) q.quit = false;
            found = true;
        }
        if (!found && MatchesRange(WM_PAINT, min, max)) {
            // hasUpdate is left set, so the same window gets WM_PAINT again on later calls until
            // something validates it.
            for (auto& [h, w] : wm.windows) {
                if (w->life != Life::Alive || w->thread != q.thread || !w->hasUpdate) continue;
                if (!MatchesWindow_L(filter, h) || !IsVisible_L(w.get())) continue;
                m = MSG{};
                m.hwnd = h;
                m.message = WM_PAINT;
                found = true;
                break;
            }
        }
        // Read once, after the sent messages have run, so the due test, the next due time and the
        // message's time all agree.
        ULONGLONG now = Ticks();
        if (!found && MatchesRange(WM_TIMER, min, max)) {
            Timer* best = nullptr;
            for (Timer& t : wm.timers) {
                if (t.thread != q.thread || !MatchesWindow_L(filter, t.hwnd)) continue;
                // Among several due timers the one that has waited longest goes first.
                if (t.due <= now && (!best || t.due < best->due)) best = &t;
            }
            if (best) {
                m = MSG{};
                m.hwnd = best->hwnd;
                m.message = WM_TIMER;
                m.wParam = best->id;
                m.lParam = reinterpret_cast<LPARAM>(best->proc);
                // One WM_TIMER however many periods went by; the next comes on the timer's own schedule.
                if (remove) best->due += (now - best->due) / best->elapse * best->elapse + best->elapse;
                found = true;
            }
        }
        if (found) {
            // The time and cursor are those of the moment the message is taken, not of when it was
            // posted.
            m.time = static_cast<DWORD>(now);
            m.pt = wm.cursor;
            if (remove) q.lastMessageTime = m.time;
            *out = m;
            return m.message == WM_QUIT ? Next::Quit : Next::Message;
        }
        if (!wait) return Next::None;
        WaitOnce(lk, q);
    }
}

// Queues a posted message and wakes the queue's loop; no queue fails as a bad thread.
BOOL Post_L(Queue* q, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!q) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    q->posted.push_back(m);
    q->cv.notify_all();
    return TRUE;
}

}  // namespace
}  // namespace w32core

using namespace w32core;

extern "C" {

// A window of the calling thread has its procedure called directly. For another thread's window
// the call goes into that thread's incoming list and this thread sleeps until it is marked done.
LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowManager& wm = Wm();
    std::unique_lock lk(wm.lock);
    Window* w = FindWindowOrFail_L(hwnd);
    if (!w) return 0;
    DWORD me = GetCurrentThreadId();
    if (w->thread == me) {
        // CallProc takes the same lock, so holding it here would block the thread on itself.
        lk.unlock();
        return CallProc(hwnd, msg, wParam, lParam);
    }
    Queue* target = QueueOf_L(w->thread);
    if (!target) return 0;
    // Shared between the sender and the target's queue, so the record lasts as long as either side
    // needs it.
    auto call = std::make_shared<SentCall>();
    *call = SentCall{hwnd, msg, wParam, lParam, 0, false, me};
    target->incoming.push_back(call);
    target->cv.notify_all();
    // Makes this thread's queue if it has none. The reply comes through Notify_L, which does
    // nothing for a thread without a queue, and the sender would then sleep on.
    Queue& mine = MyQueue_L();
    // While waiting, answer what others send to this thread, as Windows does, so two threads cannot deadlock.
    while (!call->done) {
        if (!RunIncoming(lk, mine)) mine.cv.wait(lk);
    }
    return call->result;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Queue* q = nullptr;
    // Without a window the message goes to the calling thread's own queue.
    if (!hwnd) {
        q = &MyQueue_L();
    } else {
        Window* w = FindWindowOrFail_L(hwnd);
        if (!w) return FALSE;
        q = QueueOf_L(w->thread);
    }
    return Post_L(q, hwnd, msg, wParam, lParam);
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    // The calling thread gets a queue made for it if needed. Another thread must already have one,
    // or the post fails.
    return Post_L(threadId == GetCurrentThreadId() ? &MyQueue_L() : QueueOf_L(threadId), nullptr, msg, wParam, lParam);
}

// Only raises a flag. GetNext turns it into WM_QUIT when no posted message matches.
void PostQuitMessage(int exitCode) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Queue& q = MyQueue_L();
    q.quit = true;
    q.quitCode = exitCode;
    q.cv.notify_all();
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    if (!msg) return -1;
    WindowManager& wm = Wm();
    std::unique_lock lk(wm.lock);
    // -1 is a filter for messages without a window, not a handle, so it skips the lookup.
    if (hwnd && hwnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !FindWindow_L(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    Next n = GetNext(lk, msg, hwnd, filterMin, filterMax, true, true, false);
    return n == Next::Quit ? FALSE : TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    if (!msg) return FALSE;
    WindowManager& wm = Wm();
    std::unique_lock lk(wm.lock);
    // A quit also counts as a message found, so the caller gets TRUE and has to look for WM_QUIT
    // itself.
    return GetNext(lk, msg, hwnd, filterMin, filterMax, (remove & PM_REMOVE) != 0, false, false) != Next::None;
}

BOOL WaitMessage() {
    WindowManager& wm = Wm();
    std::unique_lock lk(wm.lock);
    MSG m;
    // Looks without removing and keeps the quit, so whatever ended the wait is still there for the
    // next GetMessageW. Sent messages are run during the wait but do not end it.
    GetNext(lk, &m, nullptr, 0, 0, false, true, true);
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP && msg->message != WM_SYSKEYDOWN &&
        msg->message != WM_SYSKEYUP)
        return FALSE;
    // The other key messages return TRUE but make no character.
    if (msg->message != WM_KEYDOWN) return TRUE;
    WPARAM vk = msg->wParam;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    WCHAR c = 0;
    // Letter key codes equal the upper-case ASCII letters, so the B key without Shift gives 'B' -
    // 'A' + 'a', which is 'b'.
    if (vk >= 'A' && vk <= 'Z') c = static_cast<WCHAR>(shift ? vk : vk - 'A' + 'a');
    else if (vk >= '0' && vk <= '9' && !shift) c = static_cast<WCHAR>(vk);
    else if (vk == VK_SPACE) c = u' ';
    else if (vk == VK_RETURN) c = u'\r';
    else if (vk == VK_TAB) c = u'\t';
    else if (vk == VK_ESCAPE) c = 0x1B;
    else if (vk == VK_BACK) c = 0x08;
    if (c) {
        WindowManager& wm = Wm();
        std::lock_guard g(wm.lock);
        Queue& q = MyQueue_L();
        MSG m = *msg;
        m.message = WM_CHAR;
        m.wParam = c;
        q.posted.push_front(m);  // ahead of what was posted after the key
    }
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    // GetNext put the timer's callback in lParam. It is called in place of the window procedure,
    // so such a tick does not appear in the message log.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage() { return t_inSend > 0; }

LONG GetMessageTime() {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    return static_cast<LONG>(MyQueue_L().lastMessageTime);
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    DWORD thread;
    if (hwnd) {
        Window* w = FindWindowOrFail_L(hwnd);
        if (!w) return 0;
        // A window's timer ticks on the window's thread, even when another thread sets it.
        thread = w->thread;
    } else {
        thread = MyQueue_L().thread;
    }
    if (elapse < USER_TIMER_MINIMUM) elapse = USER_TIMER_MINIMUM;
    if (elapse > USER_TIMER_MAXIMUM) elapse = USER_TIMER_MAXIMUM;
    ULONGLONG due = Ticks() + elapse;
    // Setting a timer that already exists restarts it with the new period and callback instead of
    // adding a second one. Timers without a window match only within their own thread.
    for (Timer& t : wm.timers) {
        if (t.hwnd == hwnd && t.id == id && (hwnd || t.thread == thread)) {
            t.elapse = elapse;
            t.proc = proc;
            t.due = due;
            Notify_L(thread);
            return hwnd ? (id ? id : 1) : id;
        }
    }
    // No timer matched, so the requested id is dropped and the caller must use the returned one to
    // kill the timer.
    if (!hwnd) id = wm.nextThreadTimer++;
    wm.timers.push_back(Timer{hwnd, id, elapse, proc, due, thread});
    // A loop already asleep chose its wait without this timer, so it is woken to work out the wait
    // again.
    Notify_L(thread);
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    DWORD me = GetCurrentThreadId();
    for (auto it = wm.timers.begin(); it != wm.timers.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id && (hwnd || it->thread == me)) {
            // WM_TIMER is made when a loop asks for it, so there is no queued tick to remove as
            // well.
            wm.timers.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // extern "C"

// The loop's helpers have C++ linkage: Filters answers a C++ type.
namespace {
std::vector<W32MESSAGEFILTER>& Filters() {
    static auto* filters = new std::vector<W32MESSAGEFILTER>;
    return *filters;
}

// Works on a copy of the filter list, so filters run without the lock and may add or remove
// filters. One removed partway is still called for this message. The first filter to return true
// swallows the message.
void TranslateAndDispatch(MSG& m) {
    std::vector<W32MESSAGEFILTER> filters;
    {
        std::lock_guard g(Wm().lock);
        filters = Filters();
    }
    for (W32MESSAGEFILTER f : filters) {
        if (f(&m)) return;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
}
}  // namespace

extern "C" {

void W32AddMessageFilter(W32MESSAGEFILTER filter) {
    std::lock_guard g(Wm().lock);
    auto& filters = Filters();
    // Null and repeated filters are ignored, so one removal is always enough.
    if (filter && std::find(filters.begin(), filters.end(), filter) == filters.end()) filters.push_back(filter);
}

void W32RemoveMessageFilter(W32MESSAGEFILTER filter) {
    std::lock_guard g(Wm().lock);
    auto& filters = Filters();
    filters.erase(std::remove(filters.begin(), filters.end(), filter), filters.end());
}

int W32PumpUntilIdle() {
    int count = 0;
    // A window that never validates would get WM_PAINT for ever, as on Windows; a driver must still return.
    for (int guard = 0; guard < 200000; ++guard) {
        MSG m;
        {
            WindowManager& wm = Wm();
            std::unique_lock lk(wm.lock);
            // The lock covers only the search, not the dispatch. A quit ends the pump but stays
            // queued for the loop it belongs to.
            if (GetNext(lk, &m, nullptr, 0, 0, true, false, true) != Next::Message) break;
        }
        TranslateAndDispatch(m);
        ++count;
    }
    return count;
}

}  // extern "C"

// Handles messages until done turns true, the window is gone or a quit arrives, and only the quit
// gives FALSE. With a null window, just done or a quit ends it. The reference must outlive the
// loop.
BOOL W32RunModalLoop(HWND hwnd, const bool& done) {
    WindowManager& wm = Wm();
    {
        std::lock_guard g(wm.lock);
        // Marks the thread as being in a modal loop, which is how W32ScriptModalIdle knows whom to
        // wake.
        ++MyQueue_L().modalDepth;
    }
    BOOL result = TRUE;
    while (!done && (!hwnd || IsWindow(hwnd))) {
        MSG m;
        std::function<void()> script;
        {
            std::unique_lock lk(wm.lock);
            // Does not wait, because an idle loop must first try a script before it goes to sleep.
            Next n = GetNext(lk, &m, nullptr, 0, 0, true, false, false);
            if (n == Next::Quit) {
                Queue& q = MyQueue_L();
                // GetNext has already taken the quit out, whether it was the flag or a posted
                // WM_QUIT. Without raising the flag again the outer loop would never end.
                q.quit = true;  // for the outer loop
                q.quitCode = static_cast<int>(m.wParam);
                result = FALSE;
                break;
            }
            if (n == Next::None) {
                // A message sent from another thread may have ended the loop while GetNext ran it.
                if (done) break;
                if (!wm.modalScripts.empty()) {
                    // Moved out here and run after the lock is released, since scripts call
                    // functions that take it. One script runs per idle moment, so the messages it
                    // causes are handled before the next script starts.
                    script = std::move(wm.modalScripts.front());
                    wm.modalScripts.pop_front();
                } else {
                    WaitOnce(lk, MyQueue_L());
                    continue;
                }
            }
        }
        if (script) {
            script();
            continue;
        }
        TranslateAndDispatch(m);
    }
    std::lock_guard g(wm.lock);
    --MyQueue_L().modalDepth;
    return result;
}

// The scripts form one list for all threads: the first modal loop to go idle takes the front one
// and runs it on its own thread. With no such loop running, the script stays until one does.
void W32ScriptModalIdle(std::function<void()> action) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    wm.modalScripts.push_back(std::move(action));
    for (auto& [id, q] : wm.queues) {
        if (q->modalDepth > 0) q->cv.notify_all();
    }
}

namespace win32 {

int PumpUntilIdle() { return W32PumpUntilIdle(); }

bool PressKey(int virtualKey) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    Queue& q = MyQueue_L();
    HWND target = q.focus ? q.focus : q.active;
    if (!target || !FindWindow_L(target)) return false;
    // The real target was needed only for the check above. The posted keys carry a placeholder
    // that GetNext resolves, so if handling a Tab moves the focus, a letter pressed after it goes
    // to the new focus window.
    target = kInputTarget;
    auto held = [&](int vk) {
        auto it = wm.keys.find(vk);
        return it != wm.keys.end() && it->second;
    };
    // Looks at the keys as the loops have taken them so far, so an Alt press still in the queue
    // does not count yet.
    const bool alt = held(VK_MENU) || held(VK_LMENU) || held(VK_RMENU);
    // F10 is a system key even without Alt.
    const bool sys = alt || virtualKey == VK_F10;
    // Bit 29 tells the receiver that Alt was down, and the 1 added below is the repeat count.
    const LPARAM context = alt ? (1 << 29) : 0;
    Post_L(&q, target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1 | context);
    // The two top bits say that the key was down before and is now being released.
    Post_L(&q, target, sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(virtualKey),
           static_cast<LPARAM>(1 | context | 0xC0000000u));
    return true;
}

int ModalLoopDepth() {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    return MyQueue_L().modalDepth;
}

size_t PendingModalScripts() {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    return wm.modalScripts.size();
}

// Scripts left over would otherwise run in the next modal loop to go idle.
void ClearModalScripts() {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    wm.modalScripts.clear();
}

void StartMessageLog(HWND hwnd) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    if (hwnd) wm.logged.insert(hwnd);
    else wm.logAll = true;
}

// Stopping one window has no visible effect while logging of all windows is on. A null handle ends
// both kinds. What was already logged stays.
void StopMessageLog(HWND hwnd) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    if (hwnd) {
        wm.logged.erase(hwnd);
    } else {
        wm.logAll = false;
        wm.logged.clear();
    }
}

// Returns a copy in order of arrival, so the caller can read it while more messages are logged.
std::vector<LoggedMessage> MessageLog(HWND hwnd) {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    if (!hwnd) return wm.log;
    std::vector<LoggedMessage> out;
    for (const LoggedMessage& m : wm.log) {
        if (m.hwnd == hwnd) out.push_back(m);
    }
    return out;
}

std::vector<UINT> MessageNumbers(HWND hwnd) {
    std::vector<UINT> out;
    for (const LoggedMessage& m : MessageLog(hwnd)) out.push_back(m.msg);
    return out;
}

// Empties the log but leaves the choice of logged windows as it is.
void ClearMessageLog() {
    WindowManager& wm = Wm();
    std::lock_guard g(wm.lock);
    wm.log.clear();
}

}  // namespace win32
