// Rebuilding the Meetings tab's tree for a day (emptying it and laying out one row per meeting) against reading that
// day's list into the model, at 100 and 1000 meetings.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/rows/rows_fixture.h"
#include "MeetingMgr.h"
#include "MeetingView.h"
#include "bench_days.h"
#include "tkl/TklWindow.h"

namespace {

struct Host : QZ::CMessageChainT<HWND> {
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
        return NextProcessWindowMessage(msg, w, l, r, id);
    }
};

// The list as the meeting service hands it to the sink.
void BM_SetMeetingList(benchmark::State& state) {
    const std::string doc = ListDocument(static_cast<int>(state.range(0)));
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    model->SetSelectedDay(ListDay());
    for (auto _ : state) {
        model->SetMeetingList(doc);
        benchmark::DoNotOptimize(model->GetMeetingList().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetMeetingList)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

// What the tab does with a new list: the tree emptied, then a row inserted and laid out for every meeting.
void BM_UpdateMeetingList(benchmark::State& state) {
    rowstest::Load();
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    model->SetSelectedDay(ListDay());
    model->SetMeetingList(StringToWString(ListDocument(static_cast<int>(state.range(0)))));
    Host host;
    HWND dialog = nullptr;
    QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", &host, rowstest::Module(), 20048,
                                    nullptr, 0, 0);
    CMeetingView view;
    view.Create(QZ::CTklWin::FromHWND(dialog), 20049);
    for (auto _ : state) {
        view.ResetTree();
        view.UpdateMeetingList(&model->GetMeetingList());
    }
    benchmark::DoNotOptimize(SendMessageW(view.m_tree.GetHWND(), TVM_GETCOUNT, 0, 0));
    state.SetComplexityN(state.range(0));
    DestroyWindow(dialog);
}
BENCHMARK(BM_UpdateMeetingList)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
