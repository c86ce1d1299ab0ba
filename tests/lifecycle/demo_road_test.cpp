// The demo's main road over the sample world, driven as kelvo-host drives it.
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

using lifecycle_test::LifecycleTest;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string decrypted(const std::string& bytes) {
    rqf::SecureString plain;
    if (!PLKCoreUtils::EncryptionUtils::decrypt("QuarnTolvex", std::vector<unsigned char>(bytes.begin(), bytes.end()),
                                                plain))
        return "<not decrypted>";
    rqf::PlainTextBuffer buffer;
    plain.GetPlainText(buffer);
    return buffer.CStr();
}

TEST_F(LifecycleTest, TheSampleDayTheTabAsksForIsCachedEncryptedAndTheModuleGoesCleanly) {
    win32::SetTimeZone("UTC");
    host::SampleSet samples;
    std::string error;
    ASSERT_TRUE(host::loadSamples(world(), KELVO_SAMPLES_DIR, samples, error)) << error;
    win32::ManualClock clock{samples.year, samples.month, samples.day, samples.hour, samples.minute};
    world().featureSets().outcome(fw::FeatureSetOutcome::Pending);

    signedIn(1);
    ASSERT_EQ(client.hub().tabs().size(), 1u);
    EXPECT_EQ(client.hub().tabs().begin()->second.title, u"Meetings");
    world().featureSets().reportStarted();
    client.pumpUntilIdle();
    ASSERT_EQ(client.tabCreated(), 1);
    HWND tab = GetWindow(client.hub().tabs().begin()->second.parent, GW_CHILD);
    ASSERT_TRUE(IsWindow(tab));

    const std::string day = world().meetings().listDocument(samples.year, samples.month, samples.day, true);
    ASSERT_GE(world().meetings().onDay(samples.year, samples.month, samples.day).size(), 2u);
    // The user opens the tab: it asks for its day, and the service answers.
    ASSERT_EQ(client.tabSelected(), S_OK);
    client.pumpUntilIdle();
    EXPECT_EQ(world().calls().last("listMeetings"),
              std::to_string(samples.year) + ", " + std::to_string(samples.month) + ", " + std::to_string(samples.day));

    // The day's list reached the model through the module and is kept, encrypted, as the service sent it.
    std::string cache = PLKCoreUtils::FileUtils::getUserLocalAppDir() +
                        "\\Norrell\\Solvane Communications\\Kelvo\\RQF\\Meeting Cache\\MeetingCache";
    std::replace(cache.begin(), cache.end(), '\\', '/');
    ASSERT_EQ(cache.rfind(m_root.string(), 0), 0u) << cache;
    ASSERT_TRUE(std::filesystem::exists(cache)) << cache;
    const std::string bytes = readAll(cache);
    for (const fw::Meeting& m : world().meetings().onDay(samples.year, samples.month, samples.day)) {
        EXPECT_EQ(bytes.find(m.meetingKey.empty() ? m.id : m.meetingKey), std::string::npos) << m.id;
        if (!m.password.empty()) {
            EXPECT_EQ(bytes.find(m.password), std::string::npos) << m.id;
        }
    }
    EXPECT_EQ(decrypted(bytes), day);
    // Calls are on in the samples: the keys whose room data the list lacks are asked for.
    EXPECT_EQ(world().calls().count("requestTQRMeetingInfo"), 1u);

    // The loop runs between the steps, as the client's does: the framework's answers to sign-out are delivered.
    ASSERT_EQ(client.signOut(), S_OK);
    client.pumpUntilIdle();
    ASSERT_EQ(client.stop(), S_OK);
    EXPECT_FALSE(IsWindow(tab));
    ASSERT_EQ(client.uninitialise(), S_OK);
    EXPECT_EQ(client.releasePlugin(), 0u);
    EXPECT_TRUE(client.heldReferences().empty()) << ::testing::PrintToString(client.heldReferences());
    EXPECT_EQ(client.unload(), S_OK);
    EXPECT_FALSE(client.module().loaded());
    // Nothing is left that would call into the window library it brought.
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"TKLWindow", &windowClass));
}

}  // namespace
