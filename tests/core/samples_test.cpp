// The demo's sample files: a fault names its file and line instead of passing silently.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "host/Samples.h"

namespace {

// Every test gets its own folder, named by process id and test name, filled with four valid files.
// A test then spoils one of them, so a fault can only come from that file.
class Samples : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kelvo-samples-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        writeValidFiles();
    }
    void writeValidFiles() {
        write("world.txt", "[demo]\nday = 2026-12-28\ntime = 08:15\n[user]\nname = ana@corp.example\n");
        write("meetings.txt", "[m1]\ntitle = Planning\nstart = 2026-12-28 09:30\nend = 2026-12-28 10:00\n");
        write("contacts.txt", "[bo@corp.example]\nname = Bo\n");
        write("config.txt", "# flags\nMeetings_Enabled=TRUE\n");
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code form does not throw, so a failed clean-up cannot fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    // Opening truncates the old content, and the temporary stream closes at the end of the
    // statement, so a load right after it sees the full text.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    bool load(std::string& error) { return host::loadSamples(world, dir.string(), set, error); }

    std::filesystem::path dir;
    fw::World world;
    host::SampleSet set;
};

TEST_F(Samples, AMinimalFolderFillsTheWorld) {
    std::string error;
    ASSERT_TRUE(load(error)) << error;
    EXPECT_EQ(set.year, 2026);
    EXPECT_EQ(set.day, 28);
    EXPECT_EQ(set.hour, 8);
    EXPECT_EQ(set.minute, 15);
    EXPECT_EQ(set.meetings, 1u);
    EXPECT_EQ(world.signedInUser(), "ana@corp.example");
    ASSERT_EQ(world.meetings().onDay(2026, 12, 28).size(), 1u);
    EXPECT_EQ(world.meetings().onDay(2026, 12, 28)[0].title, u"Planning");
    EXPECT_TRUE(world.contacts().find("bo@corp.example") != nullptr);
    EXPECT_TRUE(world.config().isSet(u"Meetings_Enabled"));
}

TEST_F(Samples, FaultsNameTheFileAndLine) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"meetings.txt", "[m1]\ntitel = Planning\n", "meetings.txt:2: titel: not a key of [m1]"},
        {"meetings.txt", "[m1]\nstart = 2026-12-28 9:30\n", "meetings.txt:2: start: expected YYYY-MM-DD HH:MM"},
        {"meetings.txt", "[m1]\nstart = 2026-12-28 10:00\nend = 2026-12-28 09:00\n",
         "meetings.txt:1: [m1]: the meeting ends before it starts"},
        {"meetings.txt", "[m1]\ntitle = Planning\n", "meetings.txt:1: [m1]: a meeting needs a start and an end"},
        {"meetings.txt", "[m1]\ntype = online\n", "meetings.txt:2: type: expected a number"},
        {"meetings.txt", "title = Planning\n", "meetings.txt:1: a value before any [block]"},
        {"contacts.txt", "[bo]\nhas-presence = maybe\n", "contacts.txt:2: has-presence: expected yes or no"},
        {"world.txt", "[demo]\nday = 2026-02-29\n", "world.txt:2: day: expected YYYY-MM-DD"},
        {"world.txt", "[demo]\nday = 2026-12-28\ntime = 24:00\n", "world.txt:3: time: expected HH:MM"},
        {"world.txt", "[weather]\n", "world.txt:1: [weather]: not a block of world.txt"},
        {"world.txt", "[user]\nname = ana\n", "the day is missing"},
    };
    for (const Case& c : cases) {
        // All four files are written again so that the fault of the previous case does not linger
        // in another file.
        writeValidFiles();
        write(c.file, c.text);
        std::string error;
        // A new world for each case keeps whatever an earlier load left behind out of this one.
        fw::World fresh;
        EXPECT_FALSE(host::loadSamples(fresh, dir.string(), set, error)) << c.text;
        // The message is searched, not compared whole, so text around the expected part does not
        // matter.
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    writeValidFiles();
    // An absent file is an error too, reported without a line number.
    std::filesystem::remove(dir / "config.txt");
    std::string error;
    EXPECT_FALSE(load(error));
    EXPECT_NE(error.find("config.txt: cannot be read"), std::string::npos) << error;
}

}  // namespace
