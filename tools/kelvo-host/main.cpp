// kelvo-host: the demo. Loads the meetings plug-in module with the stand-in host and framework, fills the
// framework's world from the sample files, sets a manual clock and walks the client's main road, printing at each
// step what the user saw and did and the framework calls that carry its meaning (--trace: also every host call,
// interface asked for, framework call, message the Meetings tab's window received and log line). Each step checks
// its outcome; the first that falls short ends the road with a failed status.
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
#include "Output.h"
#include "SecureString.h"
#include "fw/Events.h"
#include "fw/StandIns.h"
#include "host/Client.h"
#include "host/MeetingsTab.h"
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
    const char* name;
    const char* needs;  // the steps that must have run before it, comma-separated (each with its own needs)
    const char* title;
};

const StepInfo kSteps[] = {
    {"initialise", "", "the host initialises the plug-in with its runtime and service locator"},
    {"start", "initialise", "the host starts the plug-in"},
    {"hub", "start", "the hub window is loaded"},
    {"signin", "hub", "the user signs in"},
    {"ready", "signin", "the framework reports the meeting feature set started"},
    {"tab", "ready", "the hub shows the Meetings tab and makes its window"},
    {"open", "tab", "the user opens the Meetings tab"},
    {"list", "open", "the day's meeting list the tab asked for"},
    {"nextday", "open", "the user moves a day forward"},
    {"prevday", "open", "the user moves a day back"},
    {"refresh", "open", "the user refreshes the meeting list"},
    {"cache", "open", "the meeting-list cache under the data folder"},
    {"menu", "open", "the user opens the context menu over the next meeting"},
    {"joinkey", "menu", "the user presses Ctrl+J to join the selected meeting"},
    {"remind", "open", "the user sends attendee reminders for the meeting they host"},
    {"reminder", "open", "five minutes before the next meeting: its reminder toast"},
    {"join", "reminder", "the user presses Join on the reminder toast"},
    {"alert", "ready", "a contact sends an attendee reminder as an instant-message command"},
    {"clock", "open", "time moves on"},
    {"chat", "ready", "the user opens a one-to-one chat with a contact"},
    {"share", "chat", "the user presses the chat toolbar's Share button"},
    {"confirm", "share", "the user confirms in the share reminder"},
    {"started", "confirm", "the share starts and the contact joins"},
    {"leave", "started", "the user leaves the share"},
    {"ended", "leave", "the share stops and ends"},
    {"declined", "chat", "a second share: the contact declines, then the share fails"},
    {"invitation", "ready", "a contact invites the user to view a screen share"},
    {"accept", "invitation", "the user accepts the invitation toast"},
    {"groupchat", "ready", "the user opens a group chat with two colleagues"},
    {"meetnow", "groupchat", "the user presses Meet Now on the group chat's toolbar"},
    {"meetdecline", "meetnow", "an invitee declines the Meet Now invitation"},
    {"meetingerror", "meetnow", "the meeting service reports an error"},
    {"meetingend", "meetnow", "the Meet Now meeting ends"},
    {"meetinvite", "ready", "a colleague invites the user to a Meet Now meeting"},
    {"room", "ready", "the user opens a persistent chat room whose personal-room meeting starts"},
    {"account", "tab", "without a meeting account the tab's Meet Now opens the account dialog"},
    {"sso", "ready", "in DPL mode a single-sign-on site is added through the sign-on library"},
    {"signout", "signin", "the user signs out"},
    {"stop", "start", "the host stops the plug-in"},
    {"unload", "initialise", "the host unloads the plug-in"},
    {"release", "", "the host releases the plug-in object"},
    {"free", "", "the host asks DllCanUnloadNow and frees the module"},
};

const StepInfo* findStep(const std::string& name) {
    for (const StepInfo& s : kSteps)
        if (name == s.name)
            return &s;
    return nullptr;
}

bool isStep(const std::string& name) { return findStep(name) != nullptr; }

// The step's needs and theirs, added to into.
void addNeeds(const std::string& name, std::set<std::string>& into) {
    const StepInfo* step = findStep(name);
    std::stringstream in(step ? step->needs : "");
    for (std::string need; std::getline(in, need, ',');)
        if (into.insert(need).second)
            addNeeds(need, into);
}

void usage(FILE* out) {
    std::fputs(
        "usage: kelvo-host [options]\n"
        "  --day YYYY-MM-DD   the day the clock starts on (default: the samples' day)\n"
        "  --time HH:MM       the time it starts at (default: the samples' time)\n"
        "  --advance MINUTES  how far the clock moves in the clock step (default: to just past the start of the\n"
        "                     day's next meeting, else 30)\n"
        "  --data DIR         the root of the user's shell folders, kept (default: a fresh folder under the temp\n"
        "                     folder, removed when the demo ends); DIR's parent folder must exist\n"
        "  --samples DIR      the sample world (default: the source tree's samples/)\n"
        "  --steps LIST       run only these steps, comma-separated, in the road's order, with the steps they need\n"
        "  --until STEP       stop after this step; the host then closes as the client does\n"
        "  --module PATH      the plug-in module (default: beside this program)\n"
        "  --meetings-off     configuration turns meetings and the calendar integration off\n"
        "  --trace            print every framework call, host call, window message and log line as well\n"
        "  --quiet-log        with --trace, leave the plug-in's log lines out (they still go to the log file)\n"
        "  --shots DIR        write pictures as the user would see them, numbered in the order taken:\n"
        "                       DIR/NN-STEP-tab.png        the tab, after each step that changes it\n"
        "                       DIR/NN-toast-ID.png        each toast the host shows, as a card of its record\n"
        "                       DIR/NN-meeting-menu.png    the meeting list's pop-up menu (menu step)\n"
        "                       DIR/NN-menu.png            the menu the reminders are sent from (remind step)\n"
        "                       DIR/NN-remind-dialog.png   the attendee-reminder dialog\n"
        "                       DIR/NN-dialog-LAYOUT.png   each state of each sharing and Meet Now dialog\n"
        "                       DIR/NN-account-STATE.png   each state of the account dialog\n"
        "                       DIR/NN-account-prompt.png  the Delete prompt over it\n"
        "  --dpi N            the screen's dots per inch, 96 (default) to 384: every window is laid out scaled\n"
        "steps:",
        out);
    for (const StepInfo& s : kSteps)
        std::fprintf(out, " %s", s.name);
    std::fputs("\n", out);
}

struct Options {
    std::string modulePath = host::moduleBesideExecutable();
    bool meetingsOff = false;
    bool quietLog = false;
    bool trace = false;
    std::optional<std::string> day;
    std::optional<std::string> time;
    int advanceMinutes = -1;
    std::string dataDir;
    std::string samplesDir = KELVO_SAMPLES_DIR;
    std::set<std::string> steps;  // empty: all
    std::string until;
    std::string shotsDir;
    int dpi = 96;
};

// Whether the text has the form YYYY-MM-DD (parseDate also wants it to be a day of the calendar).
bool looksLikeDate(const std::string& v) {
    if (v.size() != 10 || v[4] != '-' || v[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (v[i] < '0' || v[i] > '9')
            return false;
    return true;
}

// 0: go on; -1: done (help); otherwise the exit code.
int parseOptions(int argc, char** argv, Options& o) {
    auto refuse = [](const std::string& text) {
        std::fprintf(stderr, "kelvo-host: %s\n", text.c_str());
        return 2;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        static const std::set<std::string> kWithValue = {"--module", "--day",  "--time",  "--advance", "--shots",
                                                         "--dpi",    "--data", "--samples", "--steps", "--until"};
        std::string v;
        if (kWithValue.count(arg)) {
            // The next option is not taken for a missing value.
            if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0)
                return refuse(arg + " needs a value");
            v = argv[++i];
        }
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return -1;
        } else if (arg == "--meetings-off") {
            o.meetingsOff = true;
        } else if (arg == "--quiet-log") {
            o.quietLog = true;
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--module") {
            o.modulePath = v;
        } else if (arg == "--day") {
            int y, m, d;
            if (!looksLikeDate(v))
                return refuse("--day takes YYYY-MM-DD, not " + v);
            if (!host::parseDate(v, y, m, d))
                return refuse(v + " is not a day");
            o.day = v;
        } else if (arg == "--time") {
            int h, m;
            if (!host::parseClockTime(v, h, m))
                return refuse("--time takes HH:MM, not " + v);
            o.time = v;
        } else if (arg == "--advance") {
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 0 || n > 7 * 24 * 60)
                return refuse("--advance takes minutes (0 to a week), not " + v);
            o.advanceMinutes = static_cast<int>(n);
        } else if (arg == "--shots") {
            o.shotsDir = v;
        } else if (arg == "--dpi") {
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || n < 96 || n > 384)
                return refuse("--dpi takes dots per inch from 96 to 384, not " + v);
            o.dpi = static_cast<int>(n);
        } else if (arg == "--data") {
            o.dataDir = v;
        } else if (arg == "--samples") {
            o.samplesDir = v;
        } else if (arg == "--steps") {
            std::stringstream in(v);
            for (std::string name; std::getline(in, name, ',');) {
                if (!isStep(name)) {
                    usage(stderr);
                    return refuse("no step \"" + name + "\"");
                }
                o.steps.insert(name);
            }
        } else if (arg == "--until") {
            if (!isStep(v)) {
                usage(stderr);
                return refuse("no step \"" + v + "\"");
            }
            o.until = v;
        } else {
            usage(stderr);
            return refuse("no option " + arg);
        }
    }
    if (o.meetingsOff && o.steps.empty()) {
        // With the gate closed the plug-in shows nothing of its own: the road is the client's order alone.
        o.steps = {"initialise", "start", "hub", "signin", "ready", "signout", "stop", "unload", "release", "free"};
        std::printf("kelvo-host: with meetings off only the client's order runs: the plug-in shows nothing\n");
    }
    if (!o.steps.empty()) {
        // What the chosen steps need runs before them.
        std::set<std::string> needs;
        for (const std::string& step : o.steps)
            addNeeds(step, needs);
        std::string added;
        for (const StepInfo& s : kSteps)
            if (needs.count(s.name) && o.steps.insert(s.name).second)
                added += (added.empty() ? "" : ", ") + std::string(s.name);
        if (!added.empty())
            std::printf("kelvo-host: the chosen steps need %s first; they run too\n", added.c_str());
    }
    return 0;
}

// ---- what is printed ---------------------------------------------------------------------------------------------

std::string utf8(const std::u16string& s) {
    if (s.empty())
        return {};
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
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PRINTCLIENT, "WM_PRINTCLIENT"},
        {WM_CONTEXTMENU, "WM_CONTEXTMENU"},
        {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
        {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
        {WM_INITMENU, "WM_INITMENU"},
        {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
        {WM_UNINITMENUPOPUP, "WM_UNINITMENUPOPUP"},
        {WM_MENUSELECT, "WM_MENUSELECT"},
        {WM_MEASUREITEM, "WM_MEASUREITEM"},
        {WM_DRAWITEM, "WM_DRAWITEM"},
        {WM_ENTERIDLE, "WM_ENTERIDLE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
        {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"},
        {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"},
        {WM_CTLCOLORDLG, "WM_CTLCOLORDLG"},
    };
    auto t = tab.find(msg);
    if (t != tab.end())
        return t->second;
    auto s = standard.find(msg);
    if (s != standard.end())
        return msg == WM_TIMER ? std::string("WM_TIMER ") + std::to_string(wParam) : s->second;
    char buf[40];
    if (msg >= WM_USER)
        std::snprintf(buf, sizeof buf, "WM_USER+%u", msg - WM_USER);
    else
        std::snprintf(buf, sizeof buf, "message 0x%04X", msg);
    return buf;
}

std::string clockText(const SYSTEMTIME& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    return buf;
}

std::string hhmm(int64_t localSeconds) {
    int64_t minutes = (localSeconds / 60) % (24 * 60);
    if (minutes < 0)
        minutes += 24 * 60;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
    return buf;
}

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
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        if (it->last_write_time(ec) >= since)
            out.push_back({it->path(), it->file_size(ec)});
    }
    return out;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// ---- the demo ----------------------------------------------------------------------------------------------------

class Demo {
public:
    Demo(Options options) : m_o(std::move(options)) {}
    int run();

private:
    fw::World& world() { return m_client->framework(); }
    bool wanted(const char* step) const { return m_o.steps.empty() || m_o.steps.count(step); }
    void report();
    void runStep(const StepInfo& step);
    HWND tabWindow();
    bool prepareData();

    void showTabs();
    void showDayList();
    void showCache();
    // True when the clock moved to just past the start of the day's next meeting.
    bool moveClock();
    void prepareScreen();
    void showHub();
    void checkResult(const char* what, HRESULT hr);

    Options m_o;
    // Optional so the host can close (and print what closing did) before the demo reports the log file.
    std::optional<host::Client> m_client{std::in_place};
    demo::SharingSteps m_sharing{*m_client, [this](int seconds) {
                                     if (m_clock)
                                         m_clock->advance(std::chrono::seconds(seconds));
                                 }};
    demo::ToastSteps m_toasts{*m_client, [this] {
                                  if (m_clock)
                                      m_clock->advance(std::chrono::seconds(1));
                                  m_client->pumpUntilIdle();
                              }};
    demo::MeetNowSteps m_meetNow{*m_client};
    demo::CommandSteps m_commands{*m_client};
    host::SampleSet m_samples;
    std::optional<win32::ManualClock> m_clock;
    int m_year = 0, m_month = 0, m_day = 0;
    fs::path m_dataRoot;
    bool m_removeData = false;  // the default folder goes when the demo ends; one the user named stays
    fs::file_time_type m_began;
    HWND m_tabWindow = nullptr;
    bool m_freed = false;

    size_t m_queriesShown = 0;
    size_t m_linesShown = 0;
    size_t m_messagesShown = 0;
    size_t m_foldersShown = 0;
};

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

void Demo::checkResult(const char* what, HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    demo::check(SUCCEEDED(hr), std::string(what) + " answered " + text);
}

// What changed since the last report: the toasts and the framework calls of the step; with --trace also the
// interfaces the plug-in asked for, the tab window's messages and the log lines.
void Demo::report() {
    const bool trace = demo::tracing();
    bool anything = false;
    const auto& queries = m_client->runtime().queries();
    for (; m_queriesShown < queries.size(); ++m_queriesShown) {
        if (trace)
            std::printf("   the plug-in asked the runtime for %s\n", iidName(queries[m_queriesShown]).c_str());
        anything = true;
    }

    const auto& folders = m_client->runtime().dataFolders();
    for (; m_foldersShown < folders.size(); ++m_foldersShown) {
        std::printf("   data folder announced: \"%s\" as %s\n", utf8(folders[m_foldersShown].path).c_str(),
                    utf8(folders[m_foldersShown].name).c_str());
        anything = true;
    }

    demo::showNewCalls(*m_client);

    // Signing in again makes the tab a new window.
    if (!m_tabWindow || !IsWindow(m_tabWindow)) {
        m_tabWindow = tabWindow();
        m_messagesShown = 0;
    }
    if (m_tabWindow) {
        const std::vector<win32::LoggedMessage> log = win32::MessageLog(m_tabWindow);
        if (m_messagesShown < log.size() && !trace)
            m_messagesShown = log.size();
        if (m_messagesShown < log.size()) {
            std::string line;
            std::string last;
            int count = 0;
            auto add = [&] {
                if (count == 0)
                    return;
                line += (line.empty() ? "" : ", ") + last + (count > 1 ? " x" + std::to_string(count) : "");
            };
            // The tab's timers tick every second: counted by id rather than listed.
            std::map<std::string, int> ticks;
            for (; m_messagesShown < log.size(); ++m_messagesShown) {
                std::string name = messageName(log[m_messagesShown].msg, log[m_messagesShown].wParam);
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
            add();
            for (const auto& [tick, n] : ticks)
                line += (line.empty() ? "" : ", ") + tick + " x" + std::to_string(n);
            std::printf("   tab window received: %s\n", line.c_str());
            anything = true;
        }
    }

    demo::showNewToasts(*m_client);

    const std::vector<host::LogLine> lines = m_client->logLines();
    for (; m_linesShown < lines.size(); ++m_linesShown) {
        anything = true;
        if (!trace || m_o.quietLog)
            continue;
        const host::LogLine& l = lines[m_linesShown];
        demo::printBlock("   log [" + std::to_string(l.level) + "] " + l.function + ": ", l.textUtf8());
    }
    if (!anything && trace)
        std::printf("   nothing further reached the host objects, the framework or the tab window\n");
}

void Demo::showDayList() {
    const std::vector<fw::Meeting> day = world().meetings().onDay(m_year, m_month, m_day);
    std::printf("   %zu meeting%s on %04d-%02d-%02d:\n", day.size(), day.size() == 1 ? "" : "s", m_year, m_month,
                m_day);
    // A meeting reaching into the day from another one shows that day's date.
    const int64_t dayStart = fw::localSeconds(m_year, m_month, m_day);
    auto when = [&](int64_t t) {
        if (t >= dayStart && t < dayStart + 24 * 3600)
            return hhmm(t);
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
    const std::vector<FileSeen> files = filesWrittenSince(m_dataRoot, m_began);
    if (files.empty()) {
        demo::fail("no file was written under " + m_dataRoot.string());
        return;
    }
    // What must not be readable in a file: the list's markup and the meetings' titles, keys and passwords.
    const std::vector<fw::Meeting> meetings = world().meetings().all();
    std::vector<std::string> secrets = {"<Meeting", "MeetingList"};
    secrets.reserve(secrets.size() + 4 * meetings.size());  // no regrowth leaves copies behind
    for (const fw::Meeting& m : meetings) {
        secrets.push_back(utf8(m.title));
        for (const std::string* s : {&m.meetingKey, &m.password, &m.hostKey})
            secrets.push_back(*s);
    }
    std::erase_if(secrets, [](std::string& s) {
        if (s.size() >= 4)
            return false;
        SecureClearString(s);
        return true;
    });
    for (const FileSeen& f : files) {
        std::printf("   written: %s (%ju bytes)\n", f.path.string().c_str(), f.size);
        std::string bytes = readAll(f.path);
        size_t found = 0;
        for (const std::string& s : secrets)
            if (bytes.find(s) != std::string::npos)
                ++found;
        // Never print the bytes themselves, and wipe them: one of these files is the user's key.
        SecureClearString(bytes);
        if (found == 0)
            std::printf("      not plain text: no list markup, title, meeting key or password in it\n");
        else
            demo::fail(f.path.string() + " holds " + std::to_string(found) + " of the list's texts or secrets in plain text");
    }
    for (std::string& s : secrets)
        SecureClearString(s);
}

bool Demo::moveClock() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int64_t nowSeconds = fw::localSeconds(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
    int minutes = m_o.advanceMinutes;
    bool pastStart = false;
    if (minutes < 0) {
        minutes = 30;
        for (const fw::Meeting& m : world().meetings().onDay(now.wYear, now.wMonth, now.wDay)) {
            if (m.start > nowSeconds) {
                minutes = static_cast<int>((m.start - nowSeconds) / 60) + 1;
                pastStart = true;
                std::printf("   next meeting: %s \"%s\"\n", hhmm(m.start).c_str(), utf8(m.title).c_str());
                break;
            }
        }
    }
    std::printf("   the clock moves on from %s\n", clockText(now).c_str());
    // A second at a time, so every timer that falls due runs at its moment.
    const size_t before = m_tabWindow ? win32::MessageLog(m_tabWindow).size() : 0;
    for (int s = 0; s < minutes * 60; ++s) {
        m_clock->advance(std::chrono::seconds(1));
        m_client->pumpUntilIdle();
    }
    GetLocalTime(&now);
    std::printf("   clock: %s (%d minute%s later)\n", clockText(now).c_str(), minutes, minutes == 1 ? "" : "s");
    if (!demo::tracing())
        return pastStart;
    size_t timers = 0;
    if (m_tabWindow) {
        const auto log = win32::MessageLog(m_tabWindow);
        for (size_t i = before; i < log.size(); ++i)
            timers += log[i].msg == WM_TIMER;
    }
    std::printf("   timer messages on the tab window meanwhile: %zu\n", timers);
    return pastStart;
}

// The hub's window at the screen's resolution, its size scaled as a client at that resolution makes it (every
// top-level window has the screen's resolution; see run()).
void Demo::prepareScreen() {
    if (m_o.dpi == 96)
        return;
    HWND hub = m_client->hub().window();
    RECT r{};
    GetWindowRect(hub, &r);
    win32::SetWindowDpi(hub, static_cast<UINT>(m_o.dpi), false);
    MoveWindow(hub, r.left, r.top, MulDiv(r.right - r.left, m_o.dpi, 96), MulDiv(r.bottom - r.top, m_o.dpi, 96), TRUE);
}

// With pictures asked for, the hub is on the screen, so the tab paints.
void Demo::showHub() {
    if (demo::shots().enabled())
        ShowWindow(m_client->hub().window(), SW_SHOWNA);
}

void Demo::runStep(const StepInfo& step) {
    const std::string name = step.name;
    bool sharingStep = false;
    bool meetNowStep = false;
    std::printf("\n== %s: %s\n", step.name, step.title);
    if (name == "initialise") {
        checkResult("initPlugin", m_client->initialise());
    } else if (name == "start") {
        checkResult("startPlugin", m_client->start());
    } else if (name == "hub") {
        checkResult("onHubLoaded", m_client->hubLoaded());
    } else if (name == "signin") {
        checkResult("loggedIn", m_client->signIn());
        bool meetings = false;
        for (const auto& [id, tab] : m_client->hub().tabs())
            meetings = meetings || tab.title == u"Meetings";
        if (m_o.meetingsOff)
            demo::check(!meetings, "the plug-in added a Meetings tab with meetings off");
        else
            demo::check(meetings, "the plug-in added no Meetings tab to the hub");
    } else if (name == "ready") {
        world().featureSets().reportStarted();
    } else if (name == "tab") {
        prepareScreen();
        demo::check(m_client->tabCreated() == 1, "the hub made no window for the Meetings tab");
        showHub();
    } else if (name == "open") {
        // The client tells the plug-in its tab is now the selected one.
        host::ComPtr<IKelvoHubEvents> events = m_client->query<IKelvoHubEvents>(IID_IKelvoHubEvents);
        LONG id = m_client->runtime().pluginIds().empty() ? 0 : m_client->runtime().pluginIds().front();
        HRESULT hr = events ? events->onHubTabSelected(id, 0) : E_NOINTERFACE;
        if (demo::tracing())
            std::printf("host: IKelvoHubEvents::onHubTabSelected(%ld) -> 0x%08X\n", static_cast<long>(id),
                        static_cast<unsigned>(hr));
        checkResult("onHubTabSelected", hr);
        m_client->pumpUntilIdle();
        demo::check(world().calls().count("listMeetings") != 0, "the tab asked for no meeting list");
    } else if (name == "list") {
        showDayList();
        if (demo::check(world().calls().count("listMeetings") != 0, "the tab asked for no meeting list"))
            std::printf("   the tab asked for %s; the service answered it\n", world().calls().last("listMeetings").c_str());
    } else if (name == "nextday" || name == "prevday" || name == "refresh") {
        const size_t lists = world().calls().count("listMeetings");
        const int button = name == "nextday" ? 20025 : name == "prevday" ? 20024 : 20027;
        if (demo::check(demo::pressHeaderButton(tabWindow(), button), "the button is not there to press")) {
            m_client->pumpUntilIdle();
            demo::check(world().calls().count("listMeetings") > lists, "the tab asked for no new meeting list");
        }
    } else if (name == "cache") {
        showCache();
    } else if (name == "clock") {
        if (moveClock()) {
            // Just past a meeting's start the tab moves its selection on to the next one.
            bool selected = false;
            for (const host::TabRow& row : host::readMeetingsTab(tabWindow()).rows)
                selected = selected || row.selected;
            demo::check(selected, "the tab selected no next meeting");
        }
    } else if (name == "account") {
        demo::accountSteps(*m_client);
    } else if (name == "sso") {
        demo::ssoSteps(*m_client);
    } else if (m_commands.run(name, tabWindow())) {
    } else if (m_toasts.run(name)) {
    } else if (m_sharing.run(name)) {
        sharingStep = true;
    } else if (m_meetNow.run(name)) {
        meetNowStep = true;
    } else if (name == "signout") {
        checkResult("logoutRequested", m_client->signOut());
    } else if (name == "stop") {
        checkResult("stopPlugin", m_client->stop());
    } else if (name == "unload") {
        checkResult("uninitPlugin", m_client->uninitialise());
    } else if (name == "release") {
        m_client->releasePlugin();
        const std::vector<std::string> held = m_client->heldReferences();
        std::printf("   references still held on host objects: %s\n", held.empty() ? "none" : "");
        for (const std::string& h : held)
            std::printf("     %s\n", h.c_str());
        demo::check(held.empty(), "the plug-in still holds references on host objects");
    } else if (name == "free") {
        m_freed = m_client->unload() == S_OK;
        std::printf("   module %s\n", m_freed ? "freed" : "still loaded");
        demo::check(m_freed, "DllCanUnloadNow kept the module loaded");
    }
    m_client->pumpUntilIdle();
    if (name == "tab" || name == "signin" || name == "stop")
        showTabs();
    if (name == "stop")
        demo::check(m_client->hub().tabs().empty(), "the Meetings tab is still in the hub");
    report();
    if (sharingStep)
        m_sharing.report();
    if (meetNowStep)
        m_meetNow.report();
    if (name == "tab" || name == "open" || name == "nextday" || name == "prevday" ||
        name == "refresh" || name == "clock")
        demo::printTab(tabWindow());
    if (!m_tabWindow || !IsWindow(m_tabWindow))
        return;
    const std::string shot = demo::shots().takeIfChanged(m_tabWindow, name + "-tab");
    if (!shot.empty())
        std::printf("   picture of the tab: %s\n", shot.c_str());
}

// The data folder: the one named must be a folder, or one to make in a folder that exists; the plug-in must be
// able to write in it.
bool Demo::prepareData() {
    std::error_code ec;
    if (m_o.dataDir.empty()) {
        m_dataRoot = fs::temp_directory_path(ec) / ("kelvo-demo-" + std::to_string(::getpid()));
        m_removeData = true;
    } else {
        m_dataRoot = fs::absolute(m_o.dataDir, ec).lexically_normal();
        if (m_dataRoot.filename().empty())
            m_dataRoot = m_dataRoot.parent_path();
        if (!fs::is_directory(m_dataRoot.parent_path(), ec)) {
            std::fprintf(stderr, "kelvo-host: --data: the folder %s does not exist\n",
                         m_dataRoot.parent_path().string().c_str());
            return false;
        }
    }
    if (fs::exists(m_dataRoot, ec) && !fs::is_directory(m_dataRoot, ec)) {
        std::fprintf(stderr, "kelvo-host: --data: %s is not a folder\n", m_dataRoot.string().c_str());
        return false;
    }
    fs::create_directory(m_dataRoot, ec);
    const fs::path probe = m_dataRoot / (".kelvo-host-" + std::to_string(::getpid()));
    std::ofstream(probe).put('\n');
    const bool writable = fs::exists(probe, ec);
    fs::remove(probe, ec);
    if (!writable) {
        std::fprintf(stderr, "kelvo-host: the data folder %s cannot be written\n", m_dataRoot.string().c_str());
        return false;
    }
    return true;
}

int Demo::run() {
    demo::setTracing(m_o.trace);
    std::string error;
    if (!host::loadSamples(world(), m_o.samplesDir, m_samples, error)) {
        std::fprintf(stderr, "kelvo-host: samples: %s\n", error.c_str());
        return 1;
    }
    m_year = m_samples.year;
    m_month = m_samples.month;
    m_day = m_samples.day;
    int hour = m_samples.hour, minute = m_samples.minute;
    if (m_o.day)
        host::parseDate(*m_o.day, m_year, m_month, m_day);
    if (m_o.time)
        host::parseClockTime(*m_o.time, hour, minute);
    if (m_o.meetingsOff) {
        world().config().set(u"Meetings_Enabled", u"FALSE");
        world().config().set(u"CalendarIntegrationType", u"0");
    }
    // The start of the meeting feature set is answered when the road says so.
    world().featureSets().outcome(fw::FeatureSetOutcome::Pending);

    if (!prepareData())
        return 1;
    // The default data folder goes when the demo ends, however it ends.
    struct RemoveAtEnd {
        const fs::path* path;
        ~RemoveAtEnd() {
            std::error_code ec;
            if (path)
                fs::remove_all(*path, ec);
        }
    } removeData{m_removeData ? &m_dataRoot : nullptr};
    win32::SetShellFolderRoot(m_dataRoot.string());
    m_began = fs::file_time_type::clock::now() - std::chrono::seconds(1);

    // Every top-level window the plug-in or the host makes from here on has the screen's resolution.
    std::vector<win32::Monitor> screen = win32::VirtualScreen();
    for (win32::Monitor& monitor : screen)
        monitor.dpi = m_o.dpi;
    win32::SetVirtualScreen(screen);

    if (!demo::shots().configure(m_o.shotsDir, m_o.dpi)) {
        std::fprintf(stderr, "kelvo-host: --shots: cannot make the folder %s\n", m_o.shotsDir.c_str());
        return 1;
    }
    m_clock.emplace(m_year, m_month, m_day, hour, minute);
    win32::StartMessageLog();

    SYSTEMTIME now{};
    GetLocalTime(&now);
    std::printf("kelvo-host: samples from %s: %zu meetings, %zu contacts, %zu configuration values\n",
                m_o.samplesDir.c_str(), m_samples.meetings, m_samples.contacts, m_samples.configValues);
    std::printf("kelvo-host: signed-in user %s; clock set to %s; data folder %s (%s)\n",
                world().signedInUser().c_str(), clockText(now).c_str(), m_dataRoot.string().c_str(),
                m_removeData ? "removed when the demo ends" : "kept");

    m_client->onStep([](const std::string& line) {
        if (demo::tracing())
            demo::printBlock("host: ", line);
    });
    std::printf("\n== load: the host loads the module and creates the plug-in object\n");
    if (FAILED(m_client->load(m_o.modulePath))) {
        std::fprintf(stderr, "kelvo-host: step load: the plug-in could not be created from %s\n",
                     m_o.modulePath.c_str());
        return 1;
    }
    std::printf("   the plug-in object is made from %s\n", m_o.modulePath.c_str());
    report();

    bool stopped = false;
    std::string failure;
    for (const StepInfo& step : kSteps) {
        if (!wanted(step.name))
            continue;
        demo::takeFailure();
        runStep(step);
        if (std::string what = demo::takeFailure(); !what.empty()) {
            failure = std::string("step ") + step.name + ": " + what;
            std::printf("\nkelvo-host: %s; the road stops here and the host closes\n", failure.c_str());
            break;
        }
        if (m_o.until == step.name) {
            stopped = true;
            std::printf("\nkelvo-host: stopped after %s; the host closes\n", step.name);
            break;
        }
    }
    if (failure.empty() && !stopped && !m_freed)
        std::printf("\nkelvo-host: the host closes\n");
    const std::string logFile = m_client->runtime().logFile().string();
    m_client->keepLogFile();
    const bool clean = m_freed && m_client->heldReferences().empty();
    // The host closes as the client does: a plug-in still initialised is unloaded first, then the module goes.
    m_client.reset();
    std::printf("kelvo-host: the host's log went to %s\n", logFile.c_str());
    std::fflush(stdout);
    if (!failure.empty()) {
        std::fprintf(stderr, "kelvo-host: %s\n", failure.c_str());
        return 1;
    }
    if (!clean && !stopped && m_o.steps.empty()) {
        std::fprintf(stderr, "kelvo-host: the module did not go cleanly\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    int rc = parseOptions(argc, argv, options);
    if (rc != 0)
        return rc < 0 ? 0 : rc;
    return Demo(std::move(options)).run();
}
