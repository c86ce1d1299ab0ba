// The meeting-list reader against a bare libxml2 parse and walk of the same documents, and the call-in text builder.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "MeetingMgr.h"
#include "StringHelper.h"
#include "fw/MeetingWorld.h"

namespace {

// A day of n meetings far from today, so the reader neither saves the cache nor hands the list to the scheduler.
std::string ListDocument(int n) {
    fw::MeetingWorld world;
    const int64_t day = fw::localSeconds(2031, 3, 11);
    for (int i = 0; i < n; ++i) {
        fw::Meeting m;
        m.id = "event-" + std::to_string(i);
        m.title = u"Weekly planning and review " + StringToWString(std::to_string(i));
        m.start = day + 8 * 3600 + (i % 40) * 900;
        m.end = m.start + 1800;
        m.host = "host" + std::to_string(i % 7) + "@corp.example";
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
    return world.listDocument(2031, 3, 11, true);
}

void Walk(xmlNode* node, size_t& bytes) {
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (node->children && node->children->content)
            bytes += std::string(reinterpret_cast<const char*>(node->children->content)).size();
        Walk(node->children, bytes);
    }
}

void BM_BareParse(benchmark::State& state) {
    const std::string doc = ListDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        xmlDocPtr parsed = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, 0);
        size_t bytes = 0;
        Walk(xmlDocGetRootElement(parsed), bytes);
        xmlFreeDoc(parsed);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetComplexityN(state.range(0));
}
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
