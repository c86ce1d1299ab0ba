// kelvo-host: the demo. Loads the meetings plug-in module with the stand-in host and framework, fills the
// framework's world from the sample files, sets a manual clock and walks the client's main road, printing at each
// step what the host and the framework saw: host calls, interfaces asked for, framework calls, messages the
// Meetings tab's window received, files written under the data folder, toasts and the plug-in's log lines.
// Everything shown is observed from outside the module; the host decides nothing for the plug-in.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <windows.h>

#include "AccountDemo.h"
#include "SecureString.h"
#include "fw/Events.h"
#include "fw/StandIns.h"
#include "host/Client.h"
#include "host/Samples.h"
#include "Shots.h"
#include "MeetNowSteps.h"
#include "SharingSteps.h"
#include "ToastSteps.h"
#include "TabSteps.h"
#include "CommandSteps.h"
#include "win32/testing.h"

namespace fs = std::filesystem;

namespace {

// ---- the road ----------------------------------------------------------------------------------------------------

struct StepInfo {
    // The word used on the command line and matched in runStep; the title is just printed.
    const char* name;
    const char* title;
};

// The order here is the order of the run: Demo::run walks this table from top to bottom, and
// --steps merely picks from it. A new step needs an entry here and a branch in runStep, or a
// helper that knows its name.
const StepInfo kSteps[] = {
    {"initialise", "the host initialises the plug-in with its runtime and service locator"},
    {"start", "the host starts the plug-in"},
    {"hub", "the hub window is loaded"},
    {"signin", "the user signs in"},
    {"ready", "the framework reports the meeting feature set started"},
    {"tab", "the hub shows the Meetings tab and makes its window"},
    {"open", "the user opens the Meetings tab"},
    {"list", "the day's meeting list the tab asked for"},
    {"nextday", "the user moves a day forward"},
    {"prevday", "the user moves a day back"},
    {"refresh", "the user refreshes the meeting list"},
    {"cache", "the meeting-list cache under the data folder"},
    {"menu", "the user opens the context menu over the next meeting"},
    {"joinkey", "the user presses Ctrl+J to join the selected meeting"},
    {"remind", "the user sends attendee reminders for the meeting they host"},
    {"reminder", "five minutes before the next meeting: its reminder toast"},
    {"join", "the user presses Join on the reminder toast"},
    {"alert", "a contact sends an attendee reminder as an instant-message command"},
    {"clock", "time moves on"},
    {"chat", "the user opens a one-to-one chat with a contact"},
    {"share", "the user presses the chat toolbar's Share button"},
    {"confirm", "the user confirms in the share reminder"},
    {"started", "the share starts and the contact joins"},
    {"leave", "the user leaves the share"},
    {"ended", "the share stops and ends"},
    {"declined", "a second share: the contact declines, then the share fails"},
    {"invitation", "a contact invites the user to view a screen share"},
    {"accept", "the user accepts the invitation toast"},
    {"groupchat", "the user opens a group chat with two colleagues"},
    {"meetnow", "the user presses Meet Now on the group chat's toolbar"},
    {"meetdecline", "an invitee declines the Meet Now invitation"},
    {"meetingerror", "the meeting service reports an error"},
    {"meetingend", "the Meet Now meeting ends"},
    {"meetinvite", "a colleague invites the user to a Meet Now meeting"},
    {"room", "the user opens a persistent chat room whose personal-room meeting starts"},
    {"account", "without a meeting account the tab's Meet Now opens the account dialog"},
    {"sso", "in DPL mode a single-sign-on site is added through the sign-on library"},
    {"signout", "the user signs out"},
    {"stop", "the host stops the plug-in"},
    {"unload", "the host unloads the plug-in"},
    {"release", "the host releases the plug-in object"},
    {"free", "the host asks DllCanUnloadNow and frees the module"},
};

bool isStep(const std::string& name) {
    // The name must match exactly, case included.
    for (const StepInfo& s : kSteps)
        if (name == s.name)
            return true;
    return false;
}

// The caller picks the stream: the help asked for goes to stdout, the one after a wrong argument
// to stderr.
void usage(FILE* out) {
    std::fputs(
        "usage: kelvo-host [options]\n"
        "  --day YYYY-MM-DD   the day the clock starts on (default: the samples' day)\n"
        "  --time HH:MM       the time it starts at (default: the samples' time)\n"
        "  --advance MINUTES  how far the clock moves in the clock step (default: to just past the start of the\n"
        "                     day's next meeting, else 30)\n"
        "  --data DIR         the root of the user's shell folders (default: a fresh folder under the temp folder)\n"
        "  --samples DIR      the sample world (default: the source tree's samples/)\n"
        "  --steps LIST       run only these steps, comma-separated, in the road's order\n"
        "  --until STEP       stop after this step; the host then closes as the client does\n"
        "  --module PATH      the plug-in module (default: beside this program)\n"
        "  --meetings-off     configuration turns meetings and the calendar integration off\n"
        "  --quiet-log        leave the plug-in's log lines out (they still go to the log file)\n"
        "  --shots DIR        write a picture of the tab (DIR/NN-step-tab.png) after each step that changes it\n"
        "                     and of each new toast of the toast steps (DIR/NN-toast-ID.png)\n"
        "  --dpi DPI          the screen's dots per inch: 96 (default) or 144, the tab laid out scaled\n"
        "steps:",
        out);
    // The names come from the table, so the help follows it when steps are added.
    for (const StepInfo& s : kSteps)
        std::fprintf(out, " %s", s.name);
    std::fputs("\n", out);
}

struct Options {
    std::string modulePath = host::moduleBesideExecutable();
    bool meetingsOff = false;
    bool quietLog = false;
    // Left unset, the day and time fall back to those of the samples, which are not known until
    // run() has loaded them.
    std::optional<std::string> day;
    std::optional<std::string> time;
    // A negative value lets moveClock choose the distance from the day's next meeting.
    int advanceMinutes = -1;
    std::string dataDir;
    std::string samplesDir = KELVO_SAMPLES_DIR;
    std::set<std::string> steps;  // empty: all
    std::string until;
    std::string shotsDir;
    int dpi = 96;
};

// 0: go on; otherwise the exit code.
int parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it. At the end of the
        // line it answers false, so the option matches no branch and ends in the usage text with
        // exit code 2.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            // Negative so that main can tell the help, which exits with 0, from going on.
            return -1;
        } else if (arg == "--meetings-off") {
            o.meetingsOff = true;
        } else if (arg == "--quiet-log") {
            o.quietLog = true;
        } else if (arg == "--module" && value(v)) {
            o.modulePath = v;
        } else if (arg == "--day" && value(v)) {
            // The parts are used for checking alone. The text is kept and parsed again in run(),
            // where it replaces the samples' day.
            int y, m, d;
            if (!host::parseDate(v, y, m, d)) {
                std::fprintf(stderr, "kelvo-host: --day takes YYYY-MM-DD, not %s\n", v.c_str());
                return 2;
            }
            o.day = v;
        } else if (arg == "--time" && value(v)) {
            int h, m;
            if (!host::parseClockTime(v, h, m)) {
                std::fprintf(stderr, "kelvo-host: --time takes HH:MM, not %s\n", v.c_str());
                return 2;
            }
            o.time = v;
        } else if (arg == "--advance" && value(v)) {
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // An empty text would read as 0 and is refused by itself; characters left after the
            // number, as in 30m, are refused through end. The upper bound is 10080 minutes.
            if (v.empty() || *end || n < 0 || n > 7 * 24 * 60) {
                std::fprintf(stderr, "kelvo-host: --advance takes minutes (0 to a week), not %s\n", v.c_str());
                return 2;
            }
            o.advanceMinutes = static_cast<int>(n);
        } else if (arg == "--shots" && value(v)) {
            o.shotsDir = v;
        } else if (arg == "--dpi" && value(v)) {
            // Compared as text, so forms such as 096 are refused and atoi below gets one of two
            // known strings.
            if (v != "96" && v != "144") {
                std::fprintf(stderr, "kelvo-host: --dpi takes 96 or 144, not %s\n", v.c_str());
                return 2;
            }
            o.dpi = std::atoi(v.c_str());
        } else if (arg == "--data" && value(v)) {
            o.dataDir = v;
        } else if (arg == "--samples" && value(v)) {
            o.samplesDir = v;
        } else if (arg == "--steps" && value(v)) {
            std::stringstream in(v);
            // An empty piece, as between two commas, is no step name and is refused. An empty list
            // adds nothing, which leaves all steps wanted.
            for (std::string name; std::getline(in, name, ',');) {
                if (!isStep(name)) {
                    std::fprintf(stderr, "kelvo-host: no step \"%s\"\n", name.c_str());
                    usage(stderr);
                    return 2;
                }
                // The set drops repeats and the order given; a step runs once, at its place in the
                // table.
                o.steps.insert(name);
            }
        } else if (arg == "--until" && value(v)) {
            if (!isStep(v)) {
                std::fprintf(stderr, "kelvo-host: no step \"%s\"\n", v.c_str());
                usage(stderr);
                return 2;
            }
            o.until = v;
        } else {
            // Reached by an unknown option and by a known one whose value is lacking.
            usage(stderr);
            return 2;
        }
    }
    return 0;
}

// ---- what is printed ---------------------------------------------------------------------------------------------

std::string utf8(const std::u16string& s) {
    if (s.empty())
        return {};
    // The first call measures and the second fills. The length is passed explicitly, so n counts
    // no terminating zero and the string ends up exactly that long. A failed measurement gives an
    // empty string.
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string iidName(const IID& iid) {
    struct Known {
        const IID* iid;
        const char* name;
    };
    static const Known known[] = {
        {&IID_IUnknown, "IUnknown"},
        {&IID_IKelvoHub, "IKelvoHub"},
        {&IID_IKelvoToolbar, "IKelvoToolbar"},
        {&IID_IKelvoNotificationHost, "IKelvoNotificationHost"},
        {&IID_IKelvoOptionsWindow, "IKelvoOptionsWindow"},
        {&IID_IKelvoShellMenu, "IKelvoShellMenu"},
        {&IID_IKelvoShellMenuEvents, "IKelvoShellMenuEvents"},
        {&IID_IKelvoIntegratedConversationWindow, "IKelvoIntegratedConversationWindow"},
        {&IID_IKelvoMessageBox, "IKelvoMessageBox"},
        {&IID_IKelvoSearchControl, "IKelvoSearchControl"},
    };
    // Compared by value through IsEqualIID, since the id that was asked for is a copy and has
    // another address.
    for (const Known& k : known)
        if (IsEqualIID(iid, *k.iid))
            return k.name;
    return "another interface";
}

std::string messageName(UINT msg, WPARAM wParam) {
    // The Meetings tab's own messages, WM_USER + 2 to WM_USER + 25.
    static const std::map<UINT, const char*> tab = {
        {WM_USER + 2, "WM_MEETING_DAY_CHANGED"},
        {WM_USER + 3, "WM_MEETING_LIST"},
        {WM_USER + 4, "WM_MEETING_REFRESH"},
        {WM_USER + 5, "WM_MEETING_SHOW_CALENDAR"},
        {WM_USER + 6, "WM_MEETING_SHOW_INVITE"},
        {WM_USER + 7, "WM_MEETING_SHOW_REMIND"},
        {WM_USER + 8, "WM_MEETING_SELECT_NEXT"},
        {WM_USER + 9, "WM_MEETING_STATUS_CHANGED"},
        {WM_USER + 10, "WM_MEETING_REMIND_INFO"},
        {WM_USER + 12, "WM_MEETING_SHOW_ACCOUNT_DLG"},
        {WM_USER + 15, "WM_MEETING_IN_PROGRESS"},
        {WM_USER + 16, "WM_MEETING_NOT_IN_PROGRESS"},
        {WM_USER + 17, "WM_MEETING_INIT_OUTLOOK_FAILED"},
        {WM_USER + 18, "WM_MEETING_INIT_RESULT"},
        {WM_USER + 19, "WM_MEETING_ACCOUNT_DELETED"},
        {WM_USER + 20, "WM_MEETING_ACCOUNT_READY"},
        {WM_USER + 21, "WM_MEETING_SERVICE_READY"},
        {WM_USER + 22, "WM_MEETING_LOGOUT"},
        {WM_USER + 23, "WM_MEETING_ONLINE_ACCOUNT_READY"},
        {WM_USER + 24, "WM_MEETING_ONLINE_ACCOUNT_NOT_READY"},
        {WM_USER + 25, "WM_MEETING_CALENDAR_CLOSED"},
    };
    static const std::map<UINT, const char*> standard = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_SETFONT, "WM_SETFONT"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_NOTIFY, "WM_NOTIFY"},
        {WM_DPICHANGED, "WM_DPICHANGED"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
    };
    // The tab's own messages are looked up first; numbers from WM_USER on have a meaning only
    // within their window class, so this map holds for the tab's window alone.
    auto t = tab.find(msg);
    if (t != tab.end())
        return t->second;
    auto s = standard.find(msg);
    // A timer's name carries its id from wParam, which lets report() count each timer separately.
    if (s != standard.end())
        return msg == WM_TIMER ? std::string("WM_TIMER ") + std::to_string(wParam) : s->second;
    char buf[24];
    // A message in neither map is shown by number: WM_USER + 11 comes out as 0x040B.
    std::snprintf(buf, sizeof buf, "0x%04X", msg);
    return buf;
}

std::string clockText(const SYSTEMTIME& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return buf;
}

std::string hhmm(int64_t localSeconds) {
    // Reduces the time to minutes within its day. A time before 1970 leaves a negative remainder,
    // which the next step lifts by a day: -60 seconds give -1, then 1439, which is 23:59.
    int64_t minutes = (localSeconds / 60) % (24 * 60);
    if (minutes < 0)
        minutes += 24 * 60;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return buf;
}

// Types 1 to 3 are printed alike; an unknown type still gets a general word.
const char* meetingKind(int type) {
    switch (type) {
        case 0: return "calendar entry";
        case 1:
        case 2:
        case 3: return "online meeting";
    }
    return "meeting";
}

// Files under the data folder written since the given moment.
struct FileSeen {
    fs::path path;
    uintmax_t size = 0;
};

std::vector<FileSeen> filesWrittenSince(const fs::path& root, fs::file_time_type since) {
    std::vector<FileSeen> out;
    std::error_code ec;
    // Errors go to ec instead of being thrown, and one met in walking ends the loop with what was
    // found so far. A root that does not exist gives an empty list.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        // Decided by the last write, so an older file written again counts too. If the time cannot
        // be read, the library answers the smallest time and the file is left out.
        if (it->last_write_time(ec) >= since)
            out.push_back({it->path(), it->file_size(ec)});
    }
    return out;
}

std::string readAll(const fs::path& path) {
    // Binary mode keeps the bytes as they are on disk, which the search in showCache needs. A file
    // that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- the demo ----------------------------------------------------------------------------------------------------

class Demo {
public:
    Demo(Options options) : m_o(std::move(options)) {}
    int run();

private:
    // Valid until run() resets m_client near its end.
    fw::World& world() { return m_client->framework(); }
    // An empty set stands for the whole road.
    bool wanted(const char* step) const { return m_o.steps.empty() || m_o.steps.count(step); }
    void report();
    void runStep(const StepInfo& step);
    HWND tabWindow();

    void showTabs();
    void showDayList();
    void showCache();
    void moveClock();
    void prepareScreen();
    void showHub();

    Options m_o;
    // Optional so the host can close (and print what closing did) before the demo reports the log file.
    std::optional<host::Client> m_client{std::in_place};
    // The step helpers are given the client object inside m_client, so they are declared after it
    // and must not be run once it is reset. The lambda looks at m_clock when it is called, not
    // here, where the clock does not exist yet.
    demo::SharingSteps m_sharing{*m_client, [this](int seconds) {
                                     if (m_clock)
                                         m_clock->advance(std::chrono::seconds(seconds));
                                 }};
    // One tick of a toast step: the clock moves a second and the timers it makes due are handled
    // before the next.
    demo::ToastSteps m_toasts{*m_client, [this] {
                                  if (m_clock)
                                      m_clock->advance(std::chrono::seconds(1));
                                  m_client->pumpUntilIdle();
                              }};
    demo::MeetNowSteps m_meetNow{*m_client};
    demo::CommandSteps m_commands{*m_client};
    host::SampleSet m_samples;
    // Empty until run() knows the start time from the samples and the options.
    std::optional<win32::ManualClock> m_clock;
    int m_year = 0, m_month = 0, m_day = 0;
    fs::path m_dataRoot;
    // Files written from this moment on are the run's own; showCache asks for no others.
    fs::file_time_type m_began;
    // Found by report() once the tab has a window, and kept from then on.
    HWND m_tabWindow = nullptr;
    bool m_freed = false;

    // Each counter says how much of its list report() has printed, so a step shows just what it
    // added. They count on the lists growing at the end and never shrinking.
    size_t m_queriesShown = 0;
    size_t m_callsShown = 0;
    size_t m_linesShown = 0;
    size_t m_messagesShown = 0;
    size_t m_toastsShown = 0;
    size_t m_foldersShown = 0;
};

// Answers the first child of the first tab that has a parent window, or null while no tab has one.
// Callers have to cope with null, as steps can run before the tab exists.
HWND Demo::tabWindow() {
    for (const auto& [id, tab] : m_client->hub().tabs())
        if (tab.parent)
            return GetWindow(tab.parent, GW_CHILD);
    return nullptr;
}

void Demo::showTabs() {
    const auto& tabs = m_client->hub().tabs();
    std::printf("   hub tabs shown: %zu", tabs.size());
    for (const auto& [id, tab] : tabs)
        std::printf(" [\"%s\" of plug-in %ld, icon %d%s]", utf8(tab.title).c_str(), static_cast<long>(id), tab.iconId,
                    tab.parent ? ", with its window" : "");
    std::printf("\n");
}

// What changed since the last report, as the host and the framework saw it.
void Demo::report() {
    // Set by each kind of news below; if it stays false, the closing sentence says that nothing
    // arrived.
    bool anything = false;
    const auto& queries = m_client->runtime().queries();
    for (; m_queriesShown < queries.size(); ++m_queriesShown) {
        std::printf("   the plug-in asked the runtime for %s\n", iidName(queries[m_queriesShown]).c_str());
        anything = true;
    }

    const auto& folders = m_client->runtime().dataFolders();
    for (; m_foldersShown < folders.size(); ++m_foldersShown) {
        std::printf("   data folder announced: \"%s\" as %s\n", utf8(folders[m_foldersShown].path).c_str(),
                    utf8(folders[m_foldersShown].name).c_str());
        anything = true;
    }

    const std::vector<fw::Call> calls = world().calls().all();
    // The calls are turned into text first, because the search for repeats below compares whole
    // calls, arguments included.
    std::vector<std::string> asked;
    for (; m_callsShown < calls.size(); ++m_callsShown) {
        const fw::Call& c = calls[m_callsShown];
        std::string text = c.service + "::" + c.operation + "(";
        for (size_t i = 0; i < c.args.size(); ++i)
            text += (i ? ", " : "") + c.args[i];
        asked.push_back(text + ")");
    }
    // A run of the same call, or of the same two calls, is shown once with its count.
    for (size_t i = 0; i < asked.size();) {
        size_t period = 1, times = 1;
        // A repeated single call is tried before a repeated pair. For A B A B A B C the single
        // finds nothing, the pair is found three times, A and B are printed once with that count,
        // and the loop goes on at C.
        for (size_t p : {size_t(1), size_t(2)}) {
            size_t n = 1;
            // The bound makes sure that another whole block is left before it is compared with the
            // first one.
            while (i + (n + 1) * p <= asked.size() &&
                   std::equal(asked.begin() + i, asked.begin() + i + p, asked.begin() + i + n * p))
                ++n;
            if (n > 1) {
                period = p;
                times = n;
                break;
            }
        }
        for (size_t k = 0; k < period; ++k)
            std::printf("   framework asked: %s\n", asked[i + k].c_str());
        if (times > 1)
            std::printf("      (%s %zu times)\n", period == 1 ? "that" : "those two", times);
        i += period * times;
        anything = true;
    }

    // Looked up until it is found and not again: m_messagesShown is a position in this one
    // window's log and would mean nothing for another.
    if (!m_tabWindow)
        m_tabWindow = tabWindow();
    if (m_tabWindow) {
        const std::vector<win32::LoggedMessage> log = win32::MessageLog(m_tabWindow);
        if (m_messagesShown < log.size()) {
            std::string line;
            std::string last;
            int count = 0;
            // Writes out the run collected in last and count. Before the first message the count
            // is zero and there is nothing to write.
            auto add = [&] {
                if (count == 0)
                    return;
                line += (line.empty() ? "" : ", ") + last + (count > 1 ? " x" + std::to_string(count) : "");
            };
            // The tab's timers tick every second: counted by id rather than listed.
            std::map<std::string, int> ticks;
            for (; m_messagesShown < log.size(); ++m_messagesShown) {
                std::string name = messageName(log[m_messagesShown].msg, log[m_messagesShown].wParam);
                // Timers are taken out before runs are compared, so they do not split one: paint,
                // paint, timer 1, paint reads WM_PAINT x3, WM_TIMER 1 x1.
                if (log[m_messagesShown].msg == WM_TIMER) {
                    ++ticks[name];
                    continue;
                }
                if (name == last) {
                    ++count;
                    continue;
                }
                add();
                last = name;
                count = 1;
            }
            // The last run has no following message to write it out.
            add();
            for (const auto& [tick, n] : ticks)
                line += (line.empty() ? "" : ", ") + tick + " x" + std::to_string(n);
            std::printf("   tab window received: %s\n", line.c_str());
            anything = true;
        }
    }

    const auto& toasts = m_client->notifications().toasts();
    // One line per toast here, without its details. The toast steps print those through
    // showNewToasts, which keeps a position of its own, so the same toast can appear in both.
    for (; m_toastsShown < toasts.size(); ++m_toastsShown) {
        const host::Toast& t = toasts[m_toastsShown];
        std::printf("   toast %ld: \"%s\" %s\n", static_cast<long>(t.id),
                    t.info ? utf8(t.info->caption).c_str() : "", t.info ? utf8(t.info->primaryText).c_str() : "");
        anything = true;
    }

    const std::vector<host::LogLine> lines = m_client->logLines();
    for (; m_linesShown < lines.size(); ++m_linesShown) {
        // Set before the quiet check: a step that just logged is not reported as having done
        // nothing, though its lines are left out. The position moves on as well.
        anything = true;
        if (m_o.quietLog)
            continue;
        const host::LogLine& l = lines[m_linesShown];
        std::printf("   log [%d] %s: %s\n", l.level, l.function.c_str(), l.textUtf8().c_str());
    }
    if (!anything)
        std::printf("   nothing further reached the host objects, the framework or the tab window\n");
}

void Demo::showDayList() {
    // Reads the framework's own meetings, not what the tab shows, so the two can be compared.
    const std::vector<fw::Meeting> day = world().meetings().onDay(m_year, m_month, m_day);
    std::printf("   %zu meeting%s on %04d-%02d-%02d:\n", day.size(), day.size() == 1 ? "" : "s", m_year, m_month,
                m_day);
    // A meeting reaching into the day from another one shows that day's date.
    const int64_t dayStart = fw::localSeconds(m_year, m_month, m_day);
    auto when = [&](int64_t t) {
        if (t >= dayStart && t < dayStart + 24 * 3600)
            return hhmm(t);
        // The division rounds toward zero, so a time before the day needs one more taken off. An
        // hour before its midnight gives 0 - 1 and prints as (day -1) 23:00; an hour into the next
        // day prints as (day +1) 01:00.
        const int64_t days = (t - dayStart) / (24 * 3600) - (t < dayStart ? 1 : 0);
        return (days < 0 ? "(day " : "(day +") + std::to_string(days) + ") " + hhmm(t);
    };
    for (const fw::Meeting& m : day) {
        std::printf("     %s-%s  %s\n", when(m.start).c_str(), when(m.end).c_str(), utf8(m.title).c_str());
        std::string more = std::string(meetingKind(m.type));
        if (!m.meetingKey.empty())
            more += ", key " + m.meetingKey;
        if (m.personalRoom)
            more += ", personal room";
        if (!m.callIn.kind.empty())
            more += ", call-in " + m.callIn.kind;
        if (!m.location.empty())
            more += ", " + utf8(m.location);
        std::printf("                  host %s%s, %zu attendee%s; %s\n", m.host.c_str(), m.isHost ? " (you)" : "",
                    m.attendees.size(), m.attendees.size() == 1 ? "" : "s", more.c_str());
    }
}

void Demo::showCache() {
    // Nothing is asked of the plug-in here: the step judges the cache by the files it finds, so it
    // has to come after a step that fetched a list.
    const std::vector<FileSeen> files = filesWrittenSince(m_dataRoot, m_began);
    if (files.empty()) {
        std::printf("   no file was written under %s\n", m_dataRoot.string().c_str());
        return;
    }
    // What must not be readable in a file: the list's markup and the meetings' titles, keys and passwords.
    const std::vector<fw::Meeting> meetings = world().meetings().all();
    std::vector<std::string> secrets = {"<Meeting", "MeetingList"};
    secrets.reserve(secrets.size() + 4 * meetings.size());  // no regrowth leaves copies behind
    for (const fw::Meeting& m : meetings) {
        secrets.push_back(utf8(m.title));
        // Added even when empty; the filter below takes those out again.
        for (const std::string* s : {&m.meetingKey, &m.password, &m.hostKey})
            secrets.push_back(*s);
    }
    // An empty text is found in any file and a very short one can turn up by chance, so texts
    // under four bytes would spoil the count. They are cleared before being dropped, because
    // erasing frees memory without wiping it.
    std::erase_if(secrets, [](std::string& s) {
        if (s.size() >= 4)
            return false;
        SecureClearString(s);
        return true;
    });
    for (const FileSeen& f : files) {
        std::printf("   written: %s (%ju bytes)\n", f.path.string().c_str(), f.size);
        std::string bytes = readAll(f.path);
        // Counts how many of the texts occur, not how often each does.
        size_t found = 0;
        for (const std::string& s : secrets)
            if (bytes.find(s) != std::string::npos)
                ++found;
        // Never print the bytes themselves, and wipe them: one of these files is the user's key.
        SecureClearString(bytes);
        if (found == 0)
            std::printf("      not plain text: no list markup, title, meeting key or password in it\n");
        else
            std::printf("      PLAIN TEXT: it holds %zu of the list's texts or secrets\n", found);
    }
    // The copies that were searched for are cleared as well, once the last file has been looked
    // at.
    for (std::string& s : secrets)
        SecureClearString(s);
}

void Demo::moveClock() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int64_t nowSeconds = fw::localSeconds(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    int minutes = m_o.advanceMinutes;
    // No --advance given: half an hour, unless a meeting of the day is still to start.
    if (minutes < 0) {
        minutes = 30;
        for (const fw::Meeting& m : world().meetings().onDay(now.wYear, now.wMonth, now.wDay)) {
            if (m.start > nowSeconds) {
                // Rounded down and one minute added, which lands just past the start. From
                // 15:50:00 to a meeting at 16:00 it is 11 minutes, from 15:50:30 it is 10 and the
                // clock ends at 16:00:30.
                minutes = static_cast<int>((m.start - nowSeconds) / 60) + 1;
                std::printf("   next meeting: %s \"%s\"\n", hhmm(m.start).c_str(), utf8(m.title).c_str());
                break;
            }
        }
    }
    std::printf("   clock: %s", clockText(now).c_str());
    // A second at a time, so every timer that falls due runs at its moment.
    const size_t before = m_tabWindow ? win32::MessageLog(m_tabWindow).size() : 0;
    for (int s = 0; s < minutes * 60; ++s) {
        m_clock->advance(std::chrono::seconds(1));
        m_client->pumpUntilIdle();
    }
    GetLocalTime(&now);
    std::printf(" -> %s (%d minute%s later)\n", clockText(now).c_str(), minutes, minutes == 1 ? "" : "s");
    size_t timers = 0;
    if (m_tabWindow) {
        const auto log = win32::MessageLog(m_tabWindow);
        for (size_t i = before; i < log.size(); ++i)
            timers += log[i].msg == WM_TIMER;
    }
    std::printf("   timer messages on the tab window meanwhile: %zu\n", timers);
}

// The hub's window at the screen's resolution, its size scaled as a client at that resolution makes it.
void Demo::prepareScreen() {
    // At 96 dpi the window already has its right size.
    if (m_o.dpi == 96)
        return;
    HWND hub = m_client->hub().window();
    RECT r{};
    GetWindowRect(hub, &r);
    win32::SetWindowDpi(hub, static_cast<UINT>(m_o.dpi), false);
    // Both sides grow by the same factor while the corner stays: at 144 dpi a width of 400 becomes
    // 600.
    MoveWindow(hub, r.left, r.top, MulDiv(r.right - r.left, m_o.dpi, 96), MulDiv(r.bottom - r.top, m_o.dpi, 96), TRUE);
}

// With pictures asked for, the hub is on the screen, so the tab paints.
void Demo::showHub() {
    // SW_SHOWNA shows the window without activating it, so taking pictures does not itself move
    // the activation.
    if (demo::shots().enabled())
        ShowWindow(m_client->hub().window(), SW_SHOWNA);
}

void Demo::runStep(const StepInfo& step) {
    const std::string name = step.name;
    // These remember which helper took the step, because its own report has to wait until the
    // general one is printed.
    bool sharingStep = false;
    bool meetNowStep = false;
    std::printf("\n== %s: %s\n", step.name, step.title);
    if (name == "initialise") {
        m_client->initialise();
    } else if (name == "start") {
        m_client->start();
    } else if (name == "hub") {
        m_client->hubLoaded();
    } else if (name == "signin") {
        m_client->signIn();
    } else if (name == "ready") {
        world().featureSets().reportStarted();
    } else if (name == "tab") {
        // The resolution is set before the tab's window is made, so the tab is laid out at it from
        // the start. The hub is shown afterwards, when there is a tab to paint.
        prepareScreen();
        m_client->tabCreated();
        showHub();
    } else if (name == "open") {
        // The client tells the plug-in its tab is now the selected one.
        host::ComPtr<IKelvoHubEvents> events = m_client->query<IKelvoHubEvents>(IID_IKelvoHubEvents);
        // The id is the one the runtime knows the plug-in by; with none registered, 0 is sent.
        LONG id = m_client->runtime().pluginIds().empty() ? 0 : m_client->runtime().pluginIds().front();
        // A plug-in that does not offer the interface is reported with E_NOINTERFACE, and the demo
        // goes on.
        HRESULT hr = events ? events->onHubTabSelected(id, 0) : E_NOINTERFACE;
        std::printf("host: IKelvoHubEvents::onHubTabSelected(%ld) -> 0x%08X\n", static_cast<long>(id),
                    static_cast<unsigned>(hr));
    } else if (name == "list") {
        // Asks for nothing itself: it lists the framework's meetings and tells whether an earlier
        // step made the tab request them.
        showDayList();
        if (world().calls().count("listMeetings") != 0)
            std::printf("   the tab asked for %s; the service answered it\n", world().calls().last("listMeetings").c_str());
        else
            std::printf("   the tab has asked for no list\n");
    } else if (name == "nextday") {
        // The result is not used. Without a tab or with the button disabled nothing is pressed,
        // and the printed tab shows it unchanged.
        demo::pressHeaderButton(tabWindow(), 20025);
    } else if (name == "prevday") {
        demo::pressHeaderButton(tabWindow(), 20024);
    } else if (name == "refresh") {
        demo::pressHeaderButton(tabWindow(), 20027);
    } else if (name == "cache") {
        showCache();
    } else if (name == "clock") {
        moveClock();
    } else if (name == "account") {
        demo::accountSteps(*m_client);
    } else if (name == "sso") {
        demo::ssoSteps(*m_client);
    } else if (m_commands.run(name, tabWindow())) {
    } else if (m_toasts.run(name)) {
    } else if (m_sharing.run(name)) {
        // The two branches above are empty because their helpers do the work inside the condition:
        // each answers false for a name that is not its own, and the next is tried.
        sharingStep = true;
    } else if (m_meetNow.run(name)) {
        meetNowStep = true;
    } else if (name == "signout") {
        m_client->signOut();
    } else if (name == "stop") {
        m_client->stop();
    } else if (name == "unload") {
        m_client->uninitialise();
    } else if (name == "release") {
        m_client->releasePlugin();
        // Asked after the plug-in object is released, when whatever is still listed has outlived
        // it.
        const std::vector<std::string> held = m_client->heldReferences();
        std::printf("   references still held on host objects: %s\n", held.empty() ? "none" : "");
        for (const std::string& h : held)
            std::printf("     %s\n", h.c_str());
    } else if (name == "free") {
        // S_OK alone counts as freed. run() uses this for its closing line and for the exit code.
        m_freed = m_client->unload() == S_OK;
        std::printf("   module %s\n", m_freed ? "freed" : "still loaded");
    }
    // What the step posted is handled before anything is printed, so it is reported under this
    // step and not under the next.
    m_client->pumpUntilIdle();
    if (name == "tab" || name == "signin" || name == "stop")
        showTabs();
    report();
    if (sharingStep)
        m_sharing.report();
    if (meetNowStep)
        m_meetNow.report();
    // The steps after which the tab's content may differ; printTab shortens the output when it
    // does not.
    if (name == "tab" || name == "open" || name == "nextday" || name == "prevday" ||
        name == "refresh" || name == "clock")
        demo::printTab(tabWindow());
    // Stands after report(), which is what finds the window. A tab that has been destroyed ends
    // the step here.
    if (!m_tabWindow || !IsWindow(m_tabWindow))
        return;
    // Offered after each step, whether the tab was printed or not; an unchanged tab leaves no
    // file. The step refresh gives a file name ending in refresh-tab.png.
    const std::string shot = demo::shots().takeIfChanged(m_tabWindow, name + "-tab");
    if (!shot.empty())
        std::printf("   picture of the tab: %s\n", shot.c_str());
}

// Everything the plug-in can see is prepared before it is loaded: the world, configuration, shell
// folders, clock and message log. Then the steps run, and the client is closed last. Failing
// samples, picture folder or load end the run with 1.
int Demo::run() {
    std::string error;
    if (!host::loadSamples(world(), m_o.samplesDir, m_samples, error)) {
        std::fprintf(stderr, "kelvo-host: samples: %s\n", error.c_str());
        return 1;
    }
    m_year = m_samples.year;
    m_month = m_samples.month;
    m_day = m_samples.day;
    int hour = m_samples.hour, minute = m_samples.minute;
    // Both texts were checked in parseOptions, so the results need no second look. A day given
    // without a time keeps the samples' time, and the other way round.
    if (m_o.day)
        host::parseDate(*m_o.day, m_year, m_month, m_day);
    if (m_o.time)
        host::parseClockTime(*m_o.time, hour, minute);
    if (m_o.meetingsOff) {
        // Set after the samples are loaded, so these values stand over any the samples bring.
        world().config().set(u"Meetings_Enabled", u"FALSE");
        world().config().set(u"CalendarIntegrationType", u"0");
    }
    // The start of the meeting feature set is answered when the road says so.
    world().featureSets().outcome(fw::FeatureSetOutcome::Pending);

    std::error_code ec;
    // The process id in the default name keeps runs at the same time apart. A folder given with
    // --data is used as it is, with the files it already holds.
    m_dataRoot = m_o.dataDir.empty()
                     ? fs::temp_directory_path(ec) / ("kelvo-demo-" + std::to_string(::getpid()))
                     : fs::path(m_o.dataDir);
    fs::create_directories(m_dataRoot, ec);
    // Made absolute so that it keeps its meaning if the working directory changes.
    m_dataRoot = fs::absolute(m_dataRoot, ec);
    // Must come before the load, so that the plug-in finds its folders under this root from its
    // first call.
    win32::SetShellFolderRoot(m_dataRoot.string());
    // Set back a second, so a file whose time is stored more coarsely than this clock's still
    // counts as written by the run.
    m_began = fs::file_time_type::clock::now() - std::chrono::seconds(1);

    if (!demo::shots().configure(m_o.shotsDir, m_o.dpi)) {
        std::fprintf(stderr, "kelvo-host: --shots: cannot make the folder %s\n", m_o.shotsDir.c_str());
        return 1;
    }
    // From here on GetLocalTime gives the demo's time, as the greeting below shows.
    m_clock.emplace(m_year, m_month, m_day, hour, minute);
    // Started before any window of the plug-in exists, so the tab's very first messages are in the
    // log.
    win32::StartMessageLog();

    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::printf("kelvo-host: samples from %s: %zu meetings, %zu contacts, %zu configuration values\n",
                m_o.samplesDir.c_str(), m_samples.meetings, m_samples.contacts, m_samples.configValues);
    std::printf("kelvo-host: signed-in user %s; clock set to %s; data folder %s\n", world().signedInUser().c_str(),
                clockText(now).c_str(), m_dataRoot.string().c_str());

    // Registered before the load, so the host's calls made while loading are printed too.
    m_client->onStep([](const std::string& line) { std::printf("host: %s\n", line.c_str()); });
    std::printf("\n== load: the host loads the module and creates the plug-in object\n");
    if (FAILED(m_client->load(m_o.modulePath))) {
        std::printf("kelvo-host: the plug-in could not be created from %s\n", m_o.modulePath.c_str());
        return 1;
    }
    // Shows what loading alone caused, so it is not counted toward the first step.
    report();

    bool stopped = false;
    for (const StepInfo& step : kSteps) {
        // A step left out is skipped before --until is looked at, so an --until that names one
        // never stops the run.
        if (!wanted(step.name))
            continue;
        runStep(step);
        if (m_o.until == step.name) {
            // Remembered for the exit code: a run cut short on purpose cannot have freed the
            // module.
            stopped = true;
            std::printf("\nkelvo-host: stopped after %s; the host closes\n", step.name);
            break;
        }
    }
    if (!stopped && !m_freed)
        std::printf("\nkelvo-host: the host closes\n");
    // Copied now, because the runtime that knows the path goes away with the client.
    const std::string logFile = m_client->runtime().logFile().string();
    m_client->keepLogFile();
    // Read before the client is closed, since closing would release what the steps themselves left
    // held.
    const bool clean = m_freed && m_client->heldReferences().empty();
    // The host closes as the client does: a plug-in still initialised is unloaded first, then the module goes.
    m_client.reset();
    std::printf("kelvo-host: the host's log went to %s\n", logFile.c_str());
    // A whole road succeeds only if its own steps freed the module and left no reference held. A
    // run that was stopped or picked its steps cannot be held to that and answers 0.
    return clean || stopped || !m_o.steps.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    int rc = parseOptions(argc, argv, options);
    // The help gives -1 and exits with 0; a wrong argument exits with 2. Nothing has been loaded
    // at this point.
    if (rc != 0)
        return rc < 0 ? 0 : rc;
    return Demo(std::move(options)).run();
}
