// Message queues and loops: posted order and filters, quit, paint and timer priority, timers on the manual
// clock, cross-thread post and send, pumping until idle and scripted modal loops.
#include "win32_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using w32test::Hooks;
using w32test::WindowTest;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class Win32Messages : public WindowTest {};

TEST_F(Win32Messages, PostedMessagesComeInOrderAndPeekCanLeaveThem) {
    HWND h = Top();
    // Three window messages and one thread message are now waiting; the checks below look at them
    // without taking any, until the PM_REMOVE.
    for (UINT i = 0; i < 3; ++i) PostMessageW(h, WM_USER + i, i, 0);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 9, 0);
    MSG m;
    // Both ends of the filter range count, and with PM_NOREMOVE the match stays in the queue.
    ASSERT_TRUE(PeekMessageW(&m, h, WM_USER + 1, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));  // a filter skips what does not match
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));  // still there
    // The window handle -1 asks for messages that have no window. Taking WM_APP out leaves three
    // for the pump to dispatch.
    ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_APP));  // thread messages only
    EXPECT_EQ(m.hwnd, nullptr);
    win32::StartMessageLog(h);
    EXPECT_EQ(win32::PumpUntilIdle(), 3);
    EXPECT_EQ(win32::MessageNumbers(h), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 2}));
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Win32Messages, QuitComesAfterPostedMessagesAndStopsThePump) {
    HWND h = Top();
    // The quit is requested first yet must come last: PostQuitMessage sets a state on the thread
    // that is reported only once no posted message is left.
    PostQuitMessage(3);
    PostMessageW(h, WM_USER, 0, 0);
    win32::StartMessageLog(h);
    EXPECT_EQ(win32::PumpUntilIdle(), 1);  // the posted message; the quit stays for the loop
    MSG m;
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
    // Taking the quit through GetMessageW used it up, so the second half starts with an empty
    // queue.
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));

    // A WM_QUIT posted like any message also stops the pump and is left for the loop.
    PostMessageW(h, WM_USER, 0, 0);
    // Unlike PostQuitMessage, this puts WM_QUIT into the queue at its place between the two user
    // messages. The pump therefore handles one message, and the other is still there after the
    // quit has been read.
    PostMessageW(nullptr, WM_QUIT, 4, 0);
    PostMessageW(h, WM_USER + 1, 0, 0);
    EXPECT_EQ(win32::PumpUntilIdle(), 1);
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 4u);
    EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
}

TEST_F(Win32Messages, PaintAndTimersWaitForEverythingElse) {
    win32::SetTimeZone("UTC");
    win32::ManualClock clock{2026, 12, 28, 9, 0};
    HWND h = Top();
    ShowWindow(h, SW_SHOW);
    // Takes out what showing the window caused, so that the log below holds only the three
    // messages made next.
    win32::PumpUntilIdle();
    // The timer falls due first, the paint is requested second and the message is posted last,
    // which is the reverse of the order in which they must arrive.
    SetTimer(h, 1, 100, nullptr);
    clock.advance(std::chrono::milliseconds(100));
    InvalidateRect(h, nullptr, TRUE);
    PostMessageW(h, WM_USER, 0, 0);
    win32::StartMessageLog(h);
    win32::PumpUntilIdle();
    EXPECT_EQ(win32::MessageNumbers(h), (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));

    HWND hidden = Top();
    InvalidateRect(hidden, nullptr, TRUE);
    win32::ClearMessageLog();
    win32::StartMessageLog(hidden);
    win32::PumpUntilIdle();
    EXPECT_TRUE(win32::MessageLog(hidden).empty());  // no WM_PAINT while hidden
    RECT r;
    // The hidden window keeps its update region, so the paint is put off rather than lost.
    EXPECT_TRUE(GetUpdateRect(hidden, &r, FALSE));
    ShowWindow(hidden, SW_SHOWNA);
    // UpdateWindow calls the window procedure directly and does not wait for the pump; that is why
    // the paint is in the log without any pumping.
    UpdateWindow(hidden);  // sent at once
    std::vector<UINT> seq = win32::MessageNumbers(hidden);
    EXPECT_EQ(std::count(seq.begin(), seq.end(), static_cast<UINT>(WM_PAINT)), 1);
    EXPECT_FALSE(GetUpdateRect(hidden, &r, FALSE));  // DefWindowProcW validated it
}

TEST_F(Win32Messages, TimersFireOncePerDuePeriodOnTheManualClock) {
    win32::SetTimeZone("UTC");
    win32::ManualClock clock{2026, 12, 28, 9, 0};
    HWND h = Top();
    ASSERT_EQ(SetTimer(h, 10003, 1000, nullptr), 10003u);
    win32::StartMessageLog(h);
    // Clears the log before pumping, so each call counts only the ticks since the previous one.
    auto fired = [&] {
        win32::ClearMessageLog();
        win32::PumpUntilIdle();
        int n = 0;
        for (const auto& m : win32::MessageLog(h)) {
            if (m.msg == WM_TIMER) {
                EXPECT_EQ(m.wParam, 10003u);
                ++n;
            }
        }
        return n;
    };
    struct Step {
        int advanceMs;
        int expected;
    };
    // Times since SetTimer: nothing at 0 and 999, a tick at 1000, nothing at 1001, a tick at 2000.
    // At 5500 the periods due at 3000, 4000 and 5000 give a single tick, then nothing at 5999 and
    // a tick at 6000.
    const Step steps[] = {
        {0, 0}, {999, 0}, {1, 1}, {1, 0}, {999, 1},
        {3500, 1},  // late by several periods: still one WM_TIMER
        {499, 0},  {1, 1},  // and the schedule keeps its period (due at 6000 ms)
    };
    for (const Step& s : steps) {
        clock.advance(std::chrono::milliseconds(s.advanceMs));
        EXPECT_EQ(fired(), s.expected) << "after +" << s.advanceMs;
    }
    // The same id again restarts its countdown.
    clock.advance(std::chrono::milliseconds(600));
    // Set again at 6600 ms, the timer is due at 7600. At 7200 the old due time of 7000 has passed
    // without a tick, and 400 ms later it fires.
    SetTimer(h, 10003, 1000, nullptr);
    clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(fired(), 0);
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_EQ(fired(), 1);
    EXPECT_TRUE(KillTimer(h, 10003));
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(fired(), 0);
    EXPECT_FALSE(KillTimer(h, 10003));

    // A timer for a window that is gone is refused with 0, so the caller sees it as not set.
    DestroyWindow(h);
    EXPECT_EQ(SetTimer(h, 10003, 1000, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// A timer procedure gets no pointer to the caller's data, so the count has to be global; the test
// that uses it sets it to 0 first.
std::atomic<int> g_procCalls{0};
void CALLBACK CountingTimerProc(HWND, UINT msg, UINT_PTR, DWORD) {
    if (msg == WM_TIMER) ++g_procCalls;
}

TEST_F(Win32Messages, ThreadTimersCallTheirProcedure) {
    win32::ManualClock clock{2026, 12, 28, 9, 0};
    g_procCalls = 0;
    // With no window the requested id 0 is not used; the returned id is the one that KillTimer
    // needs.
    UINT_PTR id = SetTimer(nullptr, 0, 5000, &CountingTimerProc);
    ASSERT_NE(id, 0u);
    clock.advance(std::chrono::seconds(5));
    win32::PumpUntilIdle();
    EXPECT_EQ(g_procCalls, 1);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(Win32Messages, ABlockedLoopWakesWhenTheClockMoves) {
    win32::ManualClock clock{2026, 12, 28, 9, 0};
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> gotTimer{false};
    std::thread ui([&] {
        // Messages and timers belong to the thread that makes the window, so it is created, read
        // and destroyed on this thread.
        HWND h = Top();
        SetTimer(h, 1, 60000, nullptr);
        // Stored only after SetTimer: the main thread waits for it before it moves the clock, so
        // the timer is certain to exist by then.
        window = h;
        MSG m;
        // Comparing with 0 ends the loop on an error, which is -1, as well as on a quit.
        while (GetMessageW(&m, nullptr, 0, 0) > 0) {
            if (m.message == WM_TIMER) {
                gotTimer = true;
                break;
            }
        }
        DestroyWindow(h);
    });
    while (!window) std::this_thread::yield();
    clock.advance(std::chrono::minutes(1));
    ui.join();
    EXPECT_TRUE(gotTimer);
}

TEST_F(Win32Messages, PostsFromWorkersArriveInOrderOnTheOwningThread) {
    HWND h = Top();
    std::vector<WPARAM> seen;
    DWORD me = GetCurrentThreadId();
    bool otherThread = false;
    // The hook runs where the window's messages are dispatched, so if the owner alone dispatches
    // them, the vector and the flag need no lock.
    Hooks()[h] = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT&) {
        if (msg != WM_USER) return false;
        seen.push_back(wParam);
        otherThread |= GetCurrentThreadId() != me;
        return true;
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < 2; ++t) {
        workers.emplace_back([h, t] {
            // The thousands tell the worker and the rest its counter: 1007 is number 7 from worker
            // 1.
            for (WPARAM i = 0; i < 50; ++i) PostMessageW(h, WM_USER, t * 1000 + i, 0);
        });
    }
    // The workers finish before anything is pumped, which shows that a post does not wait for the
    // receiver.
    for (auto& w : workers) w.join();
    win32::PumpUntilIdle();
    ASSERT_EQ(seen.size(), 100u);
    EXPECT_FALSE(otherThread);
    // Only the order within each worker is fixed; how the two sequences mix is left open.
    for (int t = 0; t < 2; ++t) {
        std::vector<WPARAM> mine;
        for (WPARAM v : seen) {
            if (v / 1000 == static_cast<WPARAM>(t)) mine.push_back(v % 1000);
        }
        for (size_t i = 0; i < mine.size(); ++i) EXPECT_EQ(mine[i], i);
    }
}

TEST_F(Win32Messages, ACrossThreadSendIsAnsweredOnlyWhenTheOwnerPumps) {
    HWND h = Top();
    DWORD me = GetCurrentThreadId();
    DWORD ranOn = 0;
    bool inSend = false;
    Hooks()[h] = [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT& r) {
        if (msg != WM_USER) return false;
        ranOn = GetCurrentThreadId();
        inSend = InSendMessage();
        r = static_cast<LRESULT>(wParam * 2);
        return true;
    };
    std::atomic<bool> answered{false};
    std::atomic<LRESULT> result{0};
    std::thread worker([&] {
        result = SendMessageW(h, WM_USER, 21, 0);
        answered = true;
    });
    // Gives the worker real time to reach its send, so that the check below does not pass merely
    // because the thread has not started.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(answered);  // nobody pumped yet
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // One pass may run before the send arrives, so pumping repeats until the answer is in or ten
    // seconds of real time have gone by.
    while (!answered && std::chrono::steady_clock::now() < until) {
        win32::PumpUntilIdle();
        std::this_thread::yield();
    }
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(ranOn, me);
    EXPECT_TRUE(inSend);
    EXPECT_FALSE(InSendMessage());

    // To a window that is gone: 0 at once, and a failed post.
    DestroyWindow(h);
    // Both start with values the checks would reject, so a pass means that the calls really
    // returned their failure results.
    LRESULT dead = -1;
    BOOL posted = TRUE;
    std::thread([&] {
        dead = SendMessageW(h, WM_USER, 1, 0);
        posted = PostMessageW(h, WM_USER, 1, 0);
    }).join();
    EXPECT_EQ(dead, 0);
    EXPECT_FALSE(posted);
}

TEST_F(Win32Messages, ModalLoopRunsScriptsWhenIdleUntilDone) {
    HWND dialog = Top();
    std::vector<std::string> events;
    bool done = false;
    Hooks()[dialog] = [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg == WM_USER) events.push_back("message");
        if (msg == WM_COMMAND) {
            events.push_back("command");
            done = true;
        }
        return false;
    };
    // Posting from the script gives the loop work again, so "message" has to come before "script
    // 2": a script runs only when the queue is empty.
    W32ScriptModalIdle([&] {
        events.push_back("script 1");
        PostMessageW(dialog, WM_USER, 0, 0);
    });
    W32ScriptModalIdle([&] {
        events.push_back("script 2");
        EXPECT_EQ(win32::ModalLoopDepth(), 1);
        // The hook sets done during this send, and the loop ends once the script returns. The
        // third script is then never reached and stays pending for a later loop.
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    W32ScriptModalIdle([&] { events.push_back("for the next loop"); });
    EXPECT_TRUE(W32RunModalLoop(dialog, done));
    EXPECT_EQ(events, (std::vector<std::string>{"script 1", "message", "script 2", "command"}));
    EXPECT_EQ(win32::PendingModalScripts(), 1u);
    EXPECT_EQ(win32::ModalLoopDepth(), 0);
}

TEST_F(Win32Messages, NestedModalLoopsAndTheirWaysOut) {
    HWND outer = Top(), inner = Top();
    bool outerDone = false, innerDone = false;
    std::vector<std::string> events;
    // The inner loop runs inside this script. The next script is therefore taken by the inner loop
    // at depth 2, and "inner closed" is noted only when that loop has returned.
    W32ScriptModalIdle([&] {
        events.push_back("open inner");
        W32RunModalLoop(inner, innerDone);
        events.push_back("inner closed");
    });
    W32ScriptModalIdle([&] {
        events.push_back("close inner");
        EXPECT_EQ(win32::ModalLoopDepth(), 2);
        // innerDone stays false throughout, so the end of the window is the only thing that can
        // stop the inner loop here.
        DestroyWindow(inner);  // a loop also ends with its window
    });
    W32ScriptModalIdle([&] {
        events.push_back("quit");
        PostQuitMessage(5);
    });
    EXPECT_FALSE(W32RunModalLoop(outer, outerDone));  // ended by WM_QUIT ...
    EXPECT_EQ(events, (std::vector<std::string>{"open inner", "close inner", "inner closed", "quit"}));
    MSG m;
    EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));  // ... which is posted again for the outer loop
    EXPECT_EQ(m.wParam, 5u);
}

}  // namespace

namespace {
// Made before the thread's first window call, so its destructor runs after the thread's queue has been taken down,
// as the destructors of statics run on the main thread at exit.
struct DestroyedAsTheThreadEnds {
    HWND window = nullptr;
    std::atomic<int>* result = nullptr;
    ~DestroyedAsTheThreadEnds() {
        // 1 means destroyed and gone, 2 that the call failed or the window was still there. A
        // result of 0 would mean that this destructor never had a window to destroy.
        if (window) *result = DestroyWindow(window) && !IsWindow(window) ? 1 : 2;
    }
};
}  // namespace

TEST_F(Win32Messages, AWindowCanStillBeDestroyedWhileItsThreadEnds) {
    std::atomic<int> result{0};
    std::thread([&] {
        // A thread_local inside a function is made when control first reaches it, and such objects
        // are destroyed in reverse order. Moving this line below Top() would therefore test a
        // different order of destruction.
        thread_local DestroyedAsTheThreadEnds last;
        last.result = &result;
        last.window = Top();
    }).join();
    EXPECT_EQ(result, 1);
}
