/*
 * Checks how the day's meeting list is kept on disk, by feeding lists to the meeting model and
 * reading the resulting cache file back. Each model test first selects the day, then sets a list,
 * and the save happens as part of that call. The file is judged by its raw bytes, by its decrypted
 * text or by the log lines left behind. The last test calls the encryption directly and shows that
 * equal text encrypts differently each time, which the comparisons of bytes in the other tests
 * build on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "FLStoreMeetingList.h"
#include "MeetingMgr.h"
#include "ModelFixture.h"
#include "PLKCoreUtils/EncryptionUtils.h"
#include "PLKCoreUtils/FileUtils.h"

namespace {

using modeltest::Time;

class CacheTest : public modeltest::ModelTest {
protected:
    // The cache path is written with backslashes, which the file system here does not take as
    // separators, so they are turned into slashes.
    std::filesystem::path CacheFile() {
        std::string path = FLStoreMeetingList::GetInstance()->GetCachePath();
        for (char& c : path)
            if (c == '\\')
                c = '/';
        return path;
    }
    std::vector<unsigned char> CacheBytes() {
        std::string bytes = modeltest::ReadFile(CacheFile().string());
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
    // A failure gives a marker text instead of an empty string, so it cannot be mistaken for an
    // empty list that decrypted well. The default context must match the one the cache is saved
    // under.
    std::string Decrypted(const std::vector<unsigned char>& bytes, const std::string& context = "QuarnTolvex") {
        rqf::SecureString plain;
        if (!PLKCoreUtils::EncryptionUtils::decrypt(context, bytes, plain))
            return "<not decrypted>";
        rqf::PlainTextBuffer buffer;
        plain.GetPlainText(buffer);
        return buffer.CStr();
    }
    // The model is shared by the tests in the process, so a selected day can carry over; the tests
    // that use it set the day first.
    CMeetingMgr& model = *CMeetingMgr::GetInstance();
};

TEST_F(CacheTest, TodaysListIsSavedEncryptedUnderTheLocalDataFolder) {
    EXPECT_EQ(FLStoreMeetingList::GetInstance()->GetCachePath(),
              PLKCoreUtils::FileUtils::getUserLocalAppDir() +
                  "\\Norrell\\Solvane Communications\\Kelvo\\RQF\\Meeting Cache\\MeetingCache");
    model.SetSelectedDay(Time(2026, 12, 28));
    const std::string text = modeltest::Fixture("list_today_only.xml");
    model.SetMeetingList(modeltest::Wide(text));

    ASSERT_TRUE(std::filesystem::exists(CacheFile()));  // the folders were made on the way
    const std::vector<unsigned char> bytes = CacheBytes();
    const std::string raw(bytes.begin(), bytes.end());
    // Looks for a title, a password and a tag name in the raw bytes, so neither the content nor
    // the markup may show through.
    EXPECT_EQ(raw.find("Planning"), std::string::npos);
    EXPECT_EQ(raw.find("pw-1234"), std::string::npos);
    EXPECT_EQ(raw.find("Meeting"), std::string::npos);
    EXPECT_EQ(Decrypted(bytes), text);
    EXPECT_EQ(Decrypted(bytes, "another context"), "<not decrypted>");

    // The key is the user's own, readable by nobody else.
    const auto keyFile = std::filesystem::path(PLKCoreUtils::FileUtils::getUserLocalAppDir()) / "PLKCoreUtils" / "UserKey";
    ASSERT_TRUE(std::filesystem::exists(keyFile));
    EXPECT_EQ(std::filesystem::status(keyFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(CacheTest, ListsThatAreNotTodaysLeaveTheCacheAsItWas) {
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(modeltest::WideFixture("list_today_only.xml"));
    const std::vector<unsigned char> before = CacheBytes();
    ASSERT_FALSE(before.empty());

    model.SetMeetingList(modeltest::WideFixture("list_day.xml"));  // holds meetings of other days
    model.SetMeetingList(u"<L><Meetings></Meetings></L>");         // an empty day
    model.SetMeetingList(modeltest::WideFixture("list_truncated.xml"));
    // Encrypting the same text twice gives different bytes, so equal bytes mean that the file was
    // not written again, not merely that it holds the same list.
    EXPECT_EQ(CacheBytes(), before);

    // A list of another day keeps the set of today, and the whole text received is what is saved.
    model.SetMeetingList(modeltest::WideFixture("list_today_only.xml"));
    model.SetMeetingList(modeltest::WideFixture("list_other_day.xml"));
    // The file now holds the other day's list, although today's was set just before: the set of
    // today decides whether to save, and the newest text is what gets saved.
    EXPECT_EQ(Decrypted(CacheBytes()), modeltest::Fixture("list_other_day.xml"));
}

TEST_F(CacheTest, FailedEncryptionKeepsThePreviousFile) {
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(modeltest::WideFixture("list_today_only.xml"));
    const std::vector<unsigned char> before = CacheBytes();
    // Armed after the first save, so that the failure hits the second one, when there is already a
    // file to lose.
    PLKCoreUtils::EncryptionUtils::failNextCall();
    model.SetMeetingList(modeltest::WideFixture("list_today_only.xml"));
    EXPECT_EQ(CacheBytes(), before);
    EXPECT_TRUE(runtime.hasLogLine(u"Failed to encrypt meeting list"));
    // No temporary file is left behind.
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(CacheFile().parent_path()))
        files += entry.is_regular_file();
    // The one file is the cache itself; a leftover temporary file would make it two.
    EXPECT_EQ(files, 1u);
}

TEST_F(CacheTest, FolderInTheWayIsReportedAndKept) {
    // A folder takes the cache file's own path before the list arrives, so opening the file for
    // writing has to fail.
    std::filesystem::create_directories(CacheFile());
    model.SetSelectedDay(Time(2026, 12, 28));
    model.SetMeetingList(modeltest::WideFixture("list_today_only.xml"));
    EXPECT_TRUE(std::filesystem::is_directory(CacheFile()));
    // One line of the cache, and nothing left beside the folder.
    size_t cacheLines = 0;
    for (const auto& line : runtime.logLines())
        cacheLines += line.text.find(u"FLStoreMeetingList::") != std::u16string::npos;
    EXPECT_EQ(cacheLines, 1u);
    EXPECT_TRUE(runtime.hasLogLine(u"FLStoreMeetingList::SaveToFile. Open file failed."));
    size_t entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(CacheFile().parent_path()))
        entries += entry.exists();
    // Entries of every kind are counted here, as the thing in the way is a folder and not a
    // regular file.
    EXPECT_EQ(entries, 1u);
}

TEST_F(CacheTest, EncryptionsDifferAndNeedTheSameUser) {
    std::vector<unsigned char> a, b;
    ASSERT_TRUE(PLKCoreUtils::EncryptionUtils::encrypt("QuarnTolvex", rqf::SecureString(std::string("same")), a));
    ASSERT_TRUE(PLKCoreUtils::EncryptionUtils::encrypt("QuarnTolvex", rqf::SecureString(std::string("same")), b));
    EXPECT_NE(a, b);
    EXPECT_EQ(Decrypted(a), "same");
    std::vector<unsigned char> tampered = a;
    // Flipping one bit in the middle must make decryption fail as a whole rather than return
    // altered text.
    tampered[tampered.size() / 2] ^= 1;
    EXPECT_EQ(Decrypted(tampered), "<not decrypted>");

    // Another user's folder has another key.
    W32SetShellFolderRoot((dataRoot / "other-user").string().c_str());
    // The same bytes decrypted to "same" before the folder root changed, so the failure comes from
    // the other key and not from the data.
    EXPECT_EQ(Decrypted(a), "<not decrypted>");
}

}  // namespace
