// The meeting-list reader against a bare libxml2 parse and walk of the same documents (time and peak heap), and the
// call-in text builder.
#include <benchmark/benchmark.h>
#include <string>

#include "MeetingMgr.h"
#include "StringHelper.h"
#include "bench_days.h"

namespace {

BENCHMARK(BM_BareParse)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// Reads the day's list again and again, each time beside a bare parse of it; one more reading is measured for its
// peak heap, over the list the last one left, as a day read again holds its old list meanwhile.
template <class Text>
void ReadList(benchmark::State& state, const Text& doc) {
    const std::string utf8 = ListDocument(static_cast<int>(state.range(0)));
    CMeetingMgr model;
    model.SetSelectedDay(ListDay());
    BareParseBeside beside(state, utf8);
    for (auto _ : state) {
        beside.Run([&] { model.SetMeetingList(doc); });
        benchmark::DoNotOptimize(model.GetMeetingList().size());
    }
    benchheap::ReportPeak(state, [&] { model.SetMeetingList(doc); });
    state.SetComplexityN(state.range(0));
}

// The list as the meeting service hands it to the sink: UTF-8 text.
void BM_SetMeetingList(benchmark::State& state) { ReadList(state, ListDocument(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_SetMeetingList)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// The same list as wide text, which the reader first turns into UTF-8.
void BM_SetMeetingListWide(benchmark::State& state) {
    ReadList(state, StringToWString(ListDocument(static_cast<int>(state.range(0)))));
}
BENCHMARK(BM_SetMeetingListWide)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

void BM_BuildTeleDesc(benchmark::State& state) {
    const std::u16string kind = state.range(0) == 0 ? u"CALLIN" : u"CALLBACK";
    for (auto _ : state) {
        std::u16string text = CMeetingMgr::BuildTeleDesc(kind, u"", u"", u"", u"United States", u"+1 555 0100",
                                                         u"+1 800 0100", true, false);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_BuildTeleDesc)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
