// A day's meetings on screen: the framework answers the tab's request for the day's list, the plug-in reads it, the
// tab rebuilds its rows and paints once, all on the user-interface thread; beside the bare parse of the same
// document. The module is loaded into the stand-in host and signed in as the client does, and the tab shows the day
// after today, so the list is neither cached nor handed to the reminders.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_days.h"
#include "fw/Events.h"
#include "fw/StandIns.h"
#include "host/Client.h"
#include "tkl/TklWindow.h"
#include "win32/testing.h"

namespace {

constexpr int kNextDayId = 20025;
constexpr int kHeaderId = 20032;

struct Screen {
    host::Client client;
    win32::ManualClock clock{kDayYear, kDayMonth, kDayDay - 1, 9, 0};  // the day before: the day listed is not today
    std::filesystem::path root;

    bool Open() {
        win32::SetTimeZone("UTC");
        W32SetUserLocale("en-US");
        root = std::filesystem::temp_directory_path() / ("kelvo-bench-day-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        win32::SetShellFolderRoot(root.string());
        fw::World& world = client.framework();
        world.signedInUser("ana@corp.example");
        world.meetingAccountUsable(true);
        world.config().set(u"DisableAllMeetingReminder", u"TRUE");
        world.featureSets().outcome(fw::FeatureSetOutcome::Pending);
        if (client.load(KELVO_MODULE_PATH) != S_OK || client.initialise() != S_OK || client.start() != S_OK ||
            client.hubLoaded(1) != S_OK || client.signIn() != S_OK)
            return false;
        client.pumpUntilIdle();
        world.featureSets().reportStarted();
        client.pumpUntilIdle();
        if (client.tabCreated() != 1)
            return false;
        client.pumpUntilIdle();
        if (client.tabSelected() != S_OK)
            return false;
        client.pumpUntilIdle();
        ShowWindow(GetAncestor(Tab(), GA_ROOT), SW_SHOWNA);
        if (!Press(kNextDayId))
            return false;
        Paint();
        return true;
    }
    ~Screen() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    HWND Tab() {
        if (client.hub().tabs().empty())
            return nullptr;
        return GetWindow(client.hub().tabs().begin()->second.parent, GW_CHILD);
    }
    bool Press(int id) {
        QZ::CTklWin* panel = QZ::CTklWin::FromHWND(Tab());
        QZ::CTklWin* header = panel ? panel->GetDlgItem(kHeaderId) : nullptr;
        QZ::CTklWin* button = header ? header->GetDlgItem(id) : nullptr;
        if (!button)
            return false;
        button->Click();
        client.pumpUntilIdle();
        return true;
    }
    void Paint() {
        InvalidateRect(Tab(), nullptr, TRUE);
        UpdateWindow(Tab());
    }
    // The stand-ins keep every call, log record and drawing for tests to read, which the platform does not; over
    // a run they would grow the heap by every list answered, and slow whatever runs after them.
    void ForgetRecords() {
        client.framework().calls().clear();
        client.runtime().clearLog();
        HWND root = GetAncestor(Tab(), GA_ROOT);
        win32::ClearWindowDrawing(root);
        EnumChildWindows(
            root,
            [](HWND child, LPARAM) {
                win32::ClearWindowDrawing(child);
                return TRUE;
            },
            0);
    }
    // The service answers the tab's request for the day with the list; the loop runs until the tab is idle again
    // (the list read, the rows rebuilt), and the tab paints once.
    void Answer(const std::string& listXml) {
        auto request = std::make_shared<fw::MeetingDayRequest>(kDayYear, kDayMonth, kDayDay);
        auto list = std::make_shared<RQFSolvane::MeetingList>();
        list->push_back(std::make_shared<fw::MeetingObject>(std::string(), listXml, std::string()));
        client.framework().meetingSession().meetingCallbacks().deliver(
            [request, list](RQFSolvane::MeetingCallback& callback) { callback.onMeetingList(request, list, 0); });
        client.pumpUntilIdle();
        Paint();
    }
};

BENCHMARK(BM_BareParse)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

// One module for the whole program, loaded once as the client loads it; each run gives the service its day.
Screen* g_screen = nullptr;

void BM_DayOnScreen(benchmark::State& state) {
    if (!g_screen) {
        state.SkipWithError("the tab did not open");
        return;
    }
    const std::string listXml = ListDocument(static_cast<int>(state.range(0)));
    g_screen->Answer(listXml);
    BareParseBeside beside(state, listXml);
    for (auto _ : state) {
        state.PauseTiming();
        g_screen->ForgetRecords();
        state.ResumeTiming();
        beside.Run([&] { g_screen->Answer(listXml); });
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DayOnScreen)->Arg(100)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Screen screen;
    if (screen.Open())
        g_screen = &screen;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_screen = nullptr;
    return 0;
}
