// The reminder scheduler's one-second tick over 1000 reminders: in a minute already checked (the tick's common case,
// which must not allocate) and in a new minute (the once-a-minute check of every reminder).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "ReminderMgr.h"
#include "StringHelper.h"
#include "win32/testing.h"

// The replaced global operators pair malloc with free, which GCC cannot see through once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

SYSTEMTIME At(int hour, int minute) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 28;
    t.wHour = static_cast<WORD>(hour);
    t.wMinute = static_cast<WORD>(minute);
    return t;
}

// 1000 meetings of the day, none of them near its reminder stages while the benchmark runs.
void FillScheduler(CReminderMgr& scheduler) {
    std::vector<MeetingInfo> meetings(1000);
    for (int i = 0; i < 1000; ++i) {
        MeetingInfo& m = meetings[i];
        m.EventID = StringToWString("event-" + std::to_string(i));
        m.EventTitle = u"Weekly planning";
        m.HostEmail = u"bo@corp.example";
        m.EventType = 1;
        m.StartTime = At(16 + i % 6, i % 60);
        m.EndTime = At(22, 30);
        m.MeetingKey = u"123456";
    }
    scheduler.UpdateReminderList(meetings);
}

void Tick(benchmark::State& state, bool newMinute) {
    win32::SetTimeZone("UTC");
    win32::ManualClock clock{2026, 12, 28, 9, 0, 0};
    CReminderMgr scheduler;
    FillScheduler(scheduler);
    scheduler.OnTimer();
    long long allocations = 0;
    for (auto _ : state) {
        if (newMinute)
            clock.advance(std::chrono::seconds(60));
        const long long before = g_allocations.load(std::memory_order_relaxed);
        scheduler.OnTimer();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations_per_tick"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["reminders"] = static_cast<double>(scheduler.m_ReminderList.size());
}

void BM_TickSameMinute(benchmark::State& state) { Tick(state, false); }
void BM_TickNewMinute(benchmark::State& state) { Tick(state, true); }

}  // namespace

BENCHMARK(BM_TickSameMinute);
// Each tick moves the clock a minute on; from 09:00 the day of 1000 meetings lasts for 400 of them.
BENCHMARK(BM_TickNewMinute)->Iterations(400);
