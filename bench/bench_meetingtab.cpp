// Rebuilding the Meetings tab's tree for a day (emptying it and laying out one row per meeting) against reading that
// day's list into the model, at 100 and 1000 meetings.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "MeetingMgr.h"
#include "MeetingView.h"
#include "StringHelper.h"
#include "fw/MeetingWorld.h"
#include "tkl/TklApp.h"
#include "tkl/TklWindow.h"
#include "win32/resource.h"
#include "win32/testing.h"

extern HINSTANCE g_hInstance;

namespace {

HMODULE Module() { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e5c0000)); }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// The module's resources under a made-up handle, as the loaded module registers them.
void LoadResources() {
    static bool done = false;
    if (done) return;
    done = true;
    struct Entry {
        std::string type, name, data;
    };
    static std::vector<Entry> entries;
    std::istringstream manifest(ReadFile(std::string(KELVO_RESOURCES_DIR) + "resources.manifest"));
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Entry e;
        std::string file;
        fields >> e.type >> e.name >> file;
        e.data = ReadFile(std::string(KELVO_RESOURCES_DIR) + file);
        entries.push_back(std::move(e));
    }
    std::vector<W32EmbeddedResource> raw;
    for (const Entry& e : entries)
        raw.push_back({e.type.c_str(), e.name.c_str(), reinterpret_cast<const unsigned char*>(e.data.data()),
                       e.data.size()});
    W32RegisterModuleResources(Module(), raw.data(), raw.size());
    g_hInstance = Module();
    QZ::CTklApp::Init(nullptr);
    QZ::CTklApp::LoadXml(Module(), u"TKLRES.XML", nullptr, 0, nullptr);
    QZ::CTklApp::LoadXml(Module(), nullptr, u"EN", 0, nullptr);
}

// A day of n meetings far from today, so the reader neither saves the cache nor hands the list to the scheduler.
std::u16string ListDocument(int n) {
    fw::MeetingWorld world;
    const int64_t day = fw::localSeconds(2031, 3, 11);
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
        m.location = u"Room " + StringToWString(std::to_string(i % 12));
        m.attendees = {{"ann@corp.example", 1}, {"bo@corp.example", 0}};
        world.add(m);
    }
    return StringToWString(world.listDocument(2031, 3, 11, true));
}

SYSTEMTIME Day() {
    SYSTEMTIME day{};
    day.wYear = 2031;
    day.wMonth = 3;
    day.wDay = 11;
    return day;
}

struct Host : QZ::CMessageChainT<HWND> {
    bool ProcessWindowMessage(HWND, UINT msg, WPARAM w, LPARAM l, LRESULT& r, DWORD id) override {
        return NextProcessWindowMessage(msg, w, l, r, id);
    }
};

void BM_SetMeetingList(benchmark::State& state) {
    const std::u16string doc = ListDocument(static_cast<int>(state.range(0)));
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    model->SetSelectedDay(Day());
    for (auto _ : state) {
        model->SetMeetingList(doc);
        benchmark::DoNotOptimize(model->GetMeetingList().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetMeetingList)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

// What the tab does with a new list: the tree emptied, then a row inserted and laid out for every meeting.
void BM_UpdateMeetingList(benchmark::State& state) {
    LoadResources();
    CMeetingMgr* model = CMeetingMgr::GetInstance();
    model->SetSelectedDay(Day());
    model->SetMeetingList(ListDocument(static_cast<int>(state.range(0))));
    Host host;
    HWND dialog = nullptr;
    QZ::CTklWindowHelper::CreateDlg(static_cast<QZ::TklWinHandle*>(nullptr), &dialog, u"", &host, Module(), 20048,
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
