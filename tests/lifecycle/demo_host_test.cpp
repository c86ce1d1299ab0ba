// kelvo-host, the demo, run as a newcomer runs it: its exit status, what it prints and the pictures it leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

struct DemoRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The arguments are the test's own fixed words, so the shell sees nothing from outside.
// The demo runs under a temporary folder of its own (tmp when given, else one removed after the run).
DemoRun demo(const std::string& args, const fs::path& tmp = {}) {
    static int n = 0;
    const fs::path err = fs::temp_directory_path() / ("kelvo-demo-test-" + std::to_string(::getpid()) + "-" +
                                                      std::to_string(++n) + ".err");
    // The demo keeps its host log for the user to read; its own temporary folder takes that with it.
    const testsupport::ScratchFolder temp("kelvo-demo-tmp");
    const fs::path& tmpdir = tmp.empty() ? temp.path() : tmp;
    const std::string command =
        "TMPDIR=" + tmpdir.string() + " " + KELVO_BIN_DIR "/kelvo-host " + args + " 2>" + err.string();
    DemoRun r;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            r.out.append(buffer, got);
        const int status = ::pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    r.err = readAll(err);
    fs::remove(err);
    return r;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text between a line starting with from and the next step's header.
std::string section(const std::string& out, const std::string& step) {
    const size_t start = out.find("\n== " + step + ":");
    if (start == std::string::npos)
        return {};
    const size_t end = out.find("\n== ", start + 1);
    return out.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A PNG's size from its header.
std::pair<int, int> pngSize(const fs::path& path) {
    const std::string bytes = readAll(path);
    if (bytes.size() < 24)
        return {0, 0};
    auto at = [&](size_t i) {
        return static_cast<int>((static_cast<unsigned char>(bytes[i]) << 24) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 2]) << 8) | static_cast<unsigned char>(bytes[i + 3]));
    };
    return {at(16), at(20)};
}

class DemoHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("kelvo-demo-test-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    // The file written under the folder whose name ends as given; empty when there is none.
    fs::path shot(const fs::path& folder, const std::string& ending) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                return entry.path();
        }
        return {};
    }
    fs::path m_dir;
};

TEST_F(DemoHostTest, TheWholeRoadSucceedsAndSaysWhatTheUserSawAtEachStep) {
    const DemoRun r = demo("");
    ASSERT_EQ(r.status, 0) << r.err << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_EQ(r.err, "");

    for (const char* step : {"initialise", "open", "remind", "reminder", "join", "alert", "share", "meetnow",
                             "meetinvite", "room", "account", "sso", "free"})
        EXPECT_NE(section(r.out, step), "") << step;
    // What the user saw: the tab, toasts whole, menus without their access-key marks, the prompt, the box's text.
    EXPECT_TRUE(has(section(r.out, "open"), "   |     Quarterly planning\n"));
    EXPECT_TRUE(has(section(r.out, "menu"), "     Join Meravo meeting...  "));
    EXPECT_FALSE(has(r.out, "&Join"));
    EXPECT_TRUE(has(section(r.out, "remind"), "   message box \"Reminder sent\":\n"
                                              "     You have successfully sent meeting reminders to\n"
                                              "     your attendees.\n"));
    EXPECT_TRUE(has(section(r.out, "account"), "     prompt \"Kelvo\":\n"));
    // The calls that carry a step's meaning, and none of the tracing.
    EXPECT_TRUE(has(section(r.out, "joinkey"), "   framework: MeetingSessionService::joinMeeting(evt-1228-standup)\n"));
    EXPECT_TRUE(has(section(r.out, "confirm"), "DesktopShareService::startDesktopShare(bo.lindqvist@corp.example)"));
    EXPECT_TRUE(has(section(r.out, "sso"), "     sign-on library: signing on at sso.meet.example\n"));
    for (const char* traced : {"framework asked:", "\nhost: ", "log [", "tab window received", "0x0"})
        EXPECT_FALSE(has(r.out, traced)) << traced;

    // The samples agree with themselves: the attendee alert names a meeting of the day at its time, and the Meet
    // Now invitation its colleague.
    const std::string alert = section(r.out, "alert");
    EXPECT_TRUE(has(alert, "      title      Design review — café terrace\n")) << alert;
    EXPECT_TRUE(has(alert, "      second     Monday, December 28, 2026 4:00 PM\n")) << alert;
    EXPECT_TRUE(has(section(r.out, "list"), "16:00-17:00  Design review — café terrace"));
    const std::string invite = section(r.out, "meetinvite");
    EXPECT_TRUE(has(invite, "      title      Chen Wei\n")) << invite;
    EXPECT_FALSE(has(invite, "session-"));

    // Secrets show as their length only.
    EXPECT_TRUE(has(section(r.out, "account"), "setMeetingAccount(corp.meet.example, ana.moreau, <secure 13 bytes>)"));
    EXPECT_TRUE(has(section(r.out, "sso"), "setSSOTicket(sso.meet.example, ana.moreau, <secure 7 bytes>, 3600)"));
    EXPECT_FALSE(has(r.out, "sha256"));
    EXPECT_FALSE(has(r.out, "correct horse"));
    EXPECT_FALSE(has(r.out, "TK-7f3a"));
}

TEST_F(DemoHostTest, TraceAddsEveryCallMessageAndLogLineOneRecordALine) {
    const DemoRun r = demo("--trace --steps clock,menu");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "   framework asked: MeetingService::getMeetingAccountService()\n"));
    EXPECT_TRUE(has(r.out, "\nhost: IKelvoPlugin::initPlugin(runtime, locator) -> 0x00000000\n"));
    EXPECT_TRUE(has(r.out, "   log [3] CMeetingPlugin::initPlugin: "));
    // Window messages by name.
    const std::string menu = section(r.out, "menu");
    EXPECT_TRUE(has(menu, "WM_CONTEXTMENU, WM_ENTERMENULOOP")) << menu;
    EXPECT_FALSE(has(menu, "message 0x")) << menu;
    // Every record on a line of its own: nothing the host traces is glued to another line.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.rfind("host: ", 0) == 0 || line.rfind("kelvo-host: ", 0) == 0 || !has(line, "host: "))
            << line;
    EXPECT_TRUE(has(section(r.out, "clock"), "\n   clock: 2026-12-28 09:31 (31 minutes later)\n"));
}

TEST_F(DemoHostTest, AChosenStepRunsTheStepsItNeedsFirst) {
    struct Case {
        const char* step;
        std::vector<std::string> before;  // steps that must run first
        std::string shows;                // what the step then does
    };
    const Case cases[] = {
        {"account", {"signin", "tab"}, "   the dialog opens\n"},
        {"sso", {"signin", "ready"}, "     sign-on library: signing on at sso.meet.example\n"},
        {"joinkey", {"open", "menu"}, "   framework: MeetingSessionService::joinMeeting(evt-1228-standup)\n"},
        {"join", {"open", "reminder"}, "   toast 0 is closed\n"},
        {"meetingend", {"groupchat", "meetnow"}, "   telemetry record \"meeting\":"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const DemoRun r = demo(std::string("--steps ") + c.step);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.out, "kelvo-host: the chosen steps need ")) << r.out;
        size_t at = 0;
        for (const std::string& need : c.before) {
            const size_t found = r.out.find("\n== " + need + ":", at);
            EXPECT_NE(found, std::string::npos) << need;
            at = found == std::string::npos ? at : found;
        }
        EXPECT_GT(r.out.find("\n== " + std::string(c.step) + ":"), at);
        EXPECT_TRUE(has(section(r.out, c.step), c.shows)) << section(r.out, c.step);
    }
}

TEST_F(DemoHostTest, AStepThatDoesNotDoWhatItSaysStopsTheRoadWithOneLine) {
    // No meeting of the day starts more than five minutes after 23:00, so no reminder toast can come.
    const DemoRun r = demo("--time 23:00 --steps reminder,join");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelvo-host: step reminder: no meeting of the day starts more than five minutes from now\n");
    EXPECT_EQ(section(r.out, "join"), "");
    EXPECT_TRUE(has(r.out, "the host closes"));
}

TEST_F(DemoHostTest, WithMeetingsOffTheGateStaysClosedAndTheClientsOrderAloneRuns) {
    const DemoRun r = demo("--meetings-off");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(section(r.out, "signin"), "   hub tabs shown: 0\n"));
    EXPECT_EQ(section(r.out, "tab"), "");
    EXPECT_TRUE(has(section(r.out, "free"), "   module freed\n"));
}

TEST_F(DemoHostTest, OptionsAreCheckedBeforeTheRoad) {
    const std::string missingParent = (m_dir / "none" / "data").string();
    const std::string aFile = (m_dir / "file").string();
    std::ofstream(aFile) << "x";
    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"--day 2026-02-29", 2, "kelvo-host: 2026-02-29 is not a day\n"},
        {"--day 2026-2-1", 2, "kelvo-host: --day takes YYYY-MM-DD, not 2026-2-1\n"},
        {"--day --time 10:00", 2, "kelvo-host: --day needs a value\n"},
        {"--until", 2, "kelvo-host: --until needs a value\n"},
        {"--dpi 72", 2, "kelvo-host: --dpi takes dots per inch from 96 to 384, not 72\n"},
        {"--data " + missingParent, 1, "kelvo-host: --data: the folder " + (m_dir / "none").string() + " does not exist\n"},
        {"--data " + aFile, 1, "kelvo-host: --data: " + aFile + " is not a folder\n"},
        {"--data /proc/kelvo-demo", 1, "kelvo-host: the data folder /proc/kelvo-demo cannot be written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const DemoRun r = demo(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.says);
        EXPECT_FALSE(has(r.out, "== load"));
    }
    EXPECT_FALSE(fs::exists(m_dir / "none"));
    const DemoRun help = demo("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* listed : {"--shots DIR", "NN-toast-ID.png", "NN-account-prompt.png", "--trace", "--dpi N"})
        EXPECT_TRUE(has(help.out, listed)) << listed;
}

TEST_F(DemoHostTest, TheDefaultDataFolderGoesWhenTheDemoEndsOneNamedStays) {
    const fs::path tmp = m_dir / "tmp";
    fs::create_directories(tmp);
    const DemoRun r = demo("--until cache", tmp);
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t at = r.out.find("data folder ");
    ASSERT_NE(at, std::string::npos);
    const size_t end = r.out.find(" (removed when the demo ends)", at);
    ASSERT_NE(end, std::string::npos) << r.out.substr(0, 400);
    const fs::path used = r.out.substr(at + 12, end - at - 12);
    EXPECT_TRUE(has(r.out, "written: " + used.string() + "/AppData/Local/"));
    EXPECT_EQ(used.parent_path(), tmp);
    EXPECT_FALSE(fs::exists(used)) << used;

    const fs::path kept = m_dir / "data";
    const DemoRun named = demo("--until cache --data " + kept.string());
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(has(named.out, kept.string() + " (kept)"));
    EXPECT_TRUE(fs::is_directory(kept / "AppData" / "Local"));
}

TEST_F(DemoHostTest, PicturesShowEveryToastThePromptAndTheEmptyDayAtTheScreensResolution) {
    const fs::path at96 = m_dir / "96";
    const fs::path at144 = m_dir / "144";
    const std::string steps = " --steps reminder,invitation,meetinvite,account";
    ASSERT_EQ(demo("--shots " + at96.string() + steps).status, 0);
    const DemoRun r = demo("--shots " + at144.string() + " --dpi 144" + steps);
    ASSERT_EQ(r.status, 0) << r.err;
    // Every toast the steps show, the Delete prompt and each account dialog state, each named where written.
    for (const char* ending : {"-toast-0.png", "-toast-1.png", "-toast-2.png", "-account-prompt.png",
                               "-account-add.png", "-account-choice.png", "-account-busy.png"}) {
        SCOPED_TRACE(ending);
        const fs::path small = shot(at96, ending);
        const fs::path large = shot(at144, ending);
        ASSERT_FALSE(small.empty());
        ASSERT_FALSE(large.empty());
        EXPECT_TRUE(has(r.out, large.string() + "\n"));
        // The host's toast cards and the plug-in's windows alike are laid out at the screen's resolution.
        const auto [w96, h96] = pngSize(small);
        const auto [w144, h144] = pngSize(large);
        EXPECT_EQ(w144, w96 * 3 / 2);
        EXPECT_EQ(h144, h96 * 3 / 2);
    }

    const fs::path empty = m_dir / "empty";
    const DemoRun day = demo("--day 2026-12-27 --until open --shots " + empty.string());
    ASSERT_EQ(day.status, 0) << day.err;
    EXPECT_TRUE(has(section(day.out, "open"), "You have no meetings scheduled today."));
    EXPECT_FALSE(shot(empty, "-open-tab.png").empty());
}

}  // namespace
