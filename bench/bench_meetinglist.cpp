// The meeting-list reader against a bare libxml2 parse and walk of the same documents (time and peak heap), and the
// call-in text builder.
#include <benchmark/benchmark.h>
#include <string>

#include "MeetingMgr.h"
#include "StringHelper.h"
#include "bench_days.h"

namespace {

BENCHMARK(BM_BareParse)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

void BM_SetMeetingList(benchmark::State& state) {
    const std::u16string doc = StringToWString(ListDocument(static_cast<int>(state.range(0))));
    CMeetingMgr model;
    SYSTEMTIME day{};
    day.wYear = 2031;
    day.wMonth = 3;
    day.wDay = 11;
    model.SetSelectedDay(day);
    for (auto _ : state) {
        model.SetMeetingList(doc);
        benchmark::DoNotOptimize(model.GetMeetingList().size());
    }
    // One more reading over the list the last one left, as a day read again holds its old list meanwhile.
    benchheap::ReportPeak(state, [&] { model.SetMeetingList(doc); });
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetMeetingList)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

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
