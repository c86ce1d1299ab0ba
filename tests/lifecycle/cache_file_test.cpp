// The meeting-list cache as the day the tab asks for reaches it: what stands at its file names beforehand.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "PLKCoreUtils/EncryptionUtils.h"
#include "PLKCoreUtils/FileUtils.h"
#include "SecureString.h"
#include "fw/Events.h"
#include "fw/StandIns.h"
#include "host/Samples.h"
#include "lifecycle_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CacheFileTest : public lifecycle_test::LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        win32::SetTimeZone("UTC");
        std::string error;
        ASSERT_TRUE(host::loadSamples(world(), KELVO_SAMPLES_DIR, samples, error)) << error;
        clock.set(samples.year, samples.month, samples.day, samples.hour, samples.minute, 0);
        std::string path = PLKCoreUtils::FileUtils::getUserLocalAppDir() +
                           "\\Norrell\\Solvane Communications\\Kelvo\\RQF\\Meeting Cache\\MeetingCache";
        std::replace(path.begin(), path.end(), '\\', '/');
        cache = path;
        fs::create_directories(cache.parent_path());
    }

    // Signed in, the user opens the tab: it asks for its day, and the service's answer is cached.
    void openTheDay() {
        signedIn(1);
        client.tabCreated();
        ASSERT_EQ(client.tabSelected(), S_OK);
        client.pumpUntilIdle();
        ASSERT_EQ(world().calls().count("listMeetings"), 1u);
    }

    std::string dayDocument() { return world().meetings().listDocument(samples.year, samples.month, samples.day, true); }
    std::string decryptedCache() {
        const std::string bytes = readAll(cache);
        rqf::SecureString plain;
        if (!PLKCoreUtils::EncryptionUtils::decrypt("QuarnTolvex",
                                                    std::vector<unsigned char>(bytes.begin(), bytes.end()), plain))
            return "<not decrypted>";
        rqf::PlainTextBuffer buffer;
        plain.GetPlainText(buffer);
        return buffer.CStr();
    }
    static unsigned modeOf(const fs::path& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }

    host::SampleSet samples;
    win32::ManualClock clock{2026, 12, 28, 9, 0};
    fs::path cache;
};

TEST_F(CacheFileTest, ALinkPlantedAtTheTemporaryNameIsRemovedNotWrittenThrough) {
    const fs::path victim = m_root / "victim.txt";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, cache.string() + ".tmp");

    openTheDay();
    EXPECT_TRUE(readAll(victim) == "keep me") << "the link's target was written";
    EXPECT_EQ(decryptedCache(), dayDocument());
    EXPECT_FALSE(fs::exists(fs::symlink_status(cache.string() + ".tmp")));
}

TEST_F(CacheFileTest, TheCacheIsTheUsersAloneAsItsKeyIs) {
    // A cache an earlier version left readable by others is replaced by one that is not.
    std::ofstream(cache) << "old";
    fs::permissions(cache, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    // A file a crash left at the temporary name is no obstacle.
    std::ofstream(cache.string() + ".tmp") << "half";

    openTheDay();
    EXPECT_EQ(decryptedCache(), dayDocument());
    EXPECT_EQ(modeOf(cache), 0600u);
    EXPECT_EQ(modeOf(fs::path(PLKCoreUtils::FileUtils::getUserLocalAppDir()) / "PLKCoreUtils" / "UserKey"), 0600u);
    EXPECT_FALSE(fs::exists(cache.string() + ".tmp"));
}

}  // namespace
