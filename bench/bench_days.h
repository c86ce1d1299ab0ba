// The day of n meetings the meeting-list benchmarks read: far from today, so the reader neither saves the cache
// nor hands the list to the scheduler; and the bare libxml2 parse and walk every reading is measured against.
#pragma once

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "StringHelper.h"
#include "bench_heap.h"
#include "fw/MeetingWorld.h"

constexpr int kDayYear = 2031, kDayMonth = 3, kDayDay = 11;

// The day as the model's selected day.
inline SYSTEMTIME ListDay() {
    SYSTEMTIME day{};
    day.wYear = kDayYear;
    day.wMonth = kDayMonth;
    day.wDay = kDayDay;
    return day;
}

inline void AddDay(fw::MeetingWorld& world, int n) {
    const int64_t day = fw::localSeconds(kDayYear, kDayMonth, kDayDay);
    for (int i = 0; i < n; ++i) {
        fw::Meeting m;
        m.id = "event-" + std::to_string(i);
        m.title = u"Weekly planning and review " + StringToWString(std::to_string(i));
        m.start = day + 8 * 3600 + (i % 40) * 900;
        m.end = m.start + 1800;
        m.host = "host" + std::to_string(i % 7) + "@corp.example";
        m.isHost = i % 3 == 0;
        m.type = i % 4;
        m.meetingKey = std::to_string(100000000 + i);
        m.password = "pw" + std::to_string(i);
        m.location = u"Room " + StringToWString(std::to_string(i % 12));
        m.attendees = {{"ann@corp.example", 1}, {"bo@corp.example", 0}, {"cy@corp.example", -1}};
        if (i % 10 == 0) {
            m.personalRoom = true;
            m.personalRoomJoinUrl = "https://rooms.example/r" + std::to_string(i);
        }
        world.add(m);
    }
}

inline std::string ListDocument(int n) {
    fw::MeetingWorld world;
    AddDay(world, n);
    return world.listDocument(kDayYear, kDayMonth, kDayDay, true);
}

inline void WalkElements(xmlNode* node, size_t& bytes) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (node->children && node->children->content)
            bytes += std::string(reinterpret_cast<const char*>(node->children->content)).size();
        WalkElements(node->children, bytes);
    }
}

inline size_t BareParse(const std::string& doc) {
    xmlDocPtr parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, 0);
    size_t bytes = 0;
    WalkElements(xmlDocGetRootElement(parsed), bytes);
    xmlFreeDoc(parsed);
    return bytes;
}

// Times a bare parse of the document beside each run of the benchmark's own work, with the benchmark's clock
// stopped, and reports the work's time as a number of bare parses ("bare_parses"). Measured side by side, a busy
// machine weighs on both alike.
class BareParseBeside {
public:
    BareParseBeside(benchmark::State& state, const std::string& doc) : m_state(state), m_doc(doc) {}
    ~BareParseBeside() {
        if (m_bare.count() > 0)
            m_state.counters["bare_parses"] = benchmark::Counter(m_work.count() / m_bare.count());
    }
    // Call inside the loop: parses once, untimed, then times fn as the benchmark does.
    template <class Fn>
    void Run(Fn&& fn) {
        m_state.PauseTiming();
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BareParse(m_doc));
        MergeFreedBlocks();
        m_bare += std::chrono::steady_clock::now() - start;
        m_state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        fn();
        MergeFreedBlocks();
        m_work += std::chrono::steady_clock::now() - start;
    }

private:
    // glibc merges the small blocks freed so far at the next large request. Made here, it bills each side for
    // its own frees, as a side run back to back is billed, rather than for the other side's.
    static void MergeFreedBlocks() {
        void* block = std::malloc(4096);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }

    benchmark::State& m_state;
    const std::string& m_doc;
    std::chrono::duration<double> m_bare{0}, m_work{0};
};

// libxml2's parse and walk of the day's document: what any reader of it pays at least.
inline void BM_BareParse(benchmark::State& state) {
    const std::string doc = ListDocument(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BareParse(doc));
    benchheap::ReportPeak(state, [&] { BareParse(doc); });
    state.SetComplexityN(state.range(0));
}
