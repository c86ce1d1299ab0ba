// Shared setup of the meeting-model tests.
#pragma once

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "SystemTime.h"
#include "win32/types.h"

namespace modeltest {

// The 1 overwrites a TZ that is already set, and tzset makes the C library read it again. The
// change holds for the whole process.
inline void PinTimeZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

using testsupport::Time;

// Binary mode keeps line ends as they are, so the result can be compared byte for byte. A file
// that cannot be opened gives an empty string, not an error.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Fixture(const std::string& name) { return ReadFile(std::string(KELVO_TEST_DATA_DIR) + "/meetings/" + name); }

}  // namespace modeltest

#include "MeetingPlugin.h"
#include "StringHelper.h"
#include "StringTableSupport.h"
#include "win32/resource.h"

namespace modeltest {

inline std::u16string Wide(const std::string& utf8) { return StringToWString(utf8); }
inline std::u16string WideFixture(const std::string& name) { return StringToWString(Fixture(name)); }

using testsupport::RegisterStringTable;

}  // namespace modeltest

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "KelvoServiceProvider.h"
#include "MeetingMgr.h"
#include "MeetingModelLog.h"
#include "MeetingServiceHolder.h"
#include "fw/StandIns.h"
#include "fw/World.h"
#include "host/Runtime.h"
#include "win32/shell.h"
#include "win32/testing.h"

namespace modeltest {

// A day of the tests: Monday 2026-12-28, 09:00 in UTC, with the framework stand-in behind the model and the
// host runtime collecting log lines. Special folders live in a fresh folder of the test's own.
class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::SetTimeZone("UTC");
        RegisterStringTable();
        // The process id keeps test runs going on at the same time apart, and the test name
        // separates the tests within a run.
        dataRoot = std::filesystem::temp_directory_path() /
                   ("kelvo-model-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended early may have left under the same name, so the test starts
        // with an empty folder.
        std::filesystem::remove_all(dataRoot);
        std::filesystem::create_directories(dataRoot);
        W32SetShellFolderRoot(dataRoot.string().c_str());
        SetPluginRuntime(&runtime);
        world_ = std::make_unique<fw::World>();
        // Telephony starts out available but with calls not allowed; AllowCalls changes the second
        // flag alone.
        world_->telephony().setAvailability(true, false);
        CKelvoServiceProvider::getInstance()->SetServiceFactory(&world_->serviceFactory());
        CMeetingServiceHolder::GetInstance()->SetServiceFactory(&world_->serviceFactory());
        CMeetingMgr::GetInstance()->SetMeetingService(&world_->meetingService());
    }
    void TearDown() override {
        // With an error code passed in, a failed removal does not throw, so cleaning up cannot
        // fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(dataRoot, ignored);
    }

    fw::World& world() { return *world_; }
    void AllowCalls(bool allowed) { world_->telephony().setAvailability(true, allowed); }
    // Takes the time down to the second; the milliseconds and the day of the week in the argument
    // are ignored.
    void SetNow(const SYSTEMTIME& t) { clock.set(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond); }

    win32::ManualClock clock{2026, 12, 28, 9, 0};
    host::Runtime runtime;
    std::filesystem::path dataRoot;
    std::unique_ptr<fw::World> world_;
};

}  // namespace modeltest
