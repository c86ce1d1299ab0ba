// Shell folders under the host's root, creating folders from Windows paths, ShellExecuteW recorded.
#include <windows.h>

#include <win32/testing.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Each UTF-16 unit is cut down to one char, so the comparison holds just for ASCII paths.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

class Win32Shell : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        root_ = std::filesystem::temp_directory_path() / ("w32shell-" + std::to_string(getpid()));
        // Clears what a killed run with the same id may have left. The root is not created again,
        // because the first test needs its folders to be missing.
        std::filesystem::remove_all(root_);
        win32::SetShellFolderRoot(root_.string());
    }
    void TearDown() override {
        std::filesystem::remove_all(root_);
        // The root is process-wide; null drops it so that later tests don't inherit a deleted
        // folder.
        W32SetShellFolderRoot(nullptr);
    }
    std::filesystem::path root_;
};

TEST_F(Win32Shell, SpecialFoldersLieUnderTheRootAndAreCreatedOnRequest) {
    WCHAR buf[MAX_PATH];
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buf, CSIDL_LOCAL_APPDATA, FALSE));  // missing, not created
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, buf, CSIDL_APPDATA, TRUE));
    EXPECT_EQ(Narrow(buf), (root_ / "AppData/Roaming").string());
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "AppData/Roaming"));
    // The create flag sits in the folder id here, so the folder is made although the last argument
    // is FALSE.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, buf, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, FALSE));
    EXPECT_EQ(Narrow(buf), (root_ / "AppData/Local").string());
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, buf, 0x0005 /* documents */, TRUE));
}

TEST_F(Win32Shell, CreateDirectoryMakesParentsFromBackslashPaths) {
    // The root doesn't exist yet, so one call has to make four levels: the root, Kelvo, Meetings
    // and cache.
    std::u16string path = std::u16string(root_.u16string()) + u"\\Kelvo\\Meetings\\cache";
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, path.c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::is_directory(root_ / "Kelvo/Meetings/cache"));
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, path.c_str(), nullptr), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"relative\\folder", nullptr), ERROR_BAD_PATHNAME);
}

TEST_F(Win32Shell, WindowsPathsMapOntoTheRoot) {
    struct Case {
        std::u16string in;
        std::string out;
    };
    // A drive letter becomes an upper-case folder under the root. A path that starts with a slash
    // keeps its place and just has its backslashes turned.
    const Case cases[] = {
        {u"C:\\Users\\ana\\AppData", root_.string() + "/C/Users/ana/AppData"},
        {u"d:\\x", root_.string() + "/D/x"},
        {u"/tmp/data\\Kelvo\\file.xml", "/tmp/data/Kelvo/file.xml"},
        {u"name.txt", "name.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(win32::MapPath(c.in), c.out);
    char small[8];
    // The return value is the full length, 14, while the 8-byte buffer gets 7 characters and the
    // terminator. A result not below the buffer size therefore means truncation.
    size_t needed = W32MapPath(u"/tmp/data\\file", small, sizeof(small));
    EXPECT_EQ(needed, std::string("/tmp/data/file").size());
    EXPECT_EQ(std::string(small), "/tmp/da");

    setenv("KELVO_DATA_ROOT", "/tmp/from-env", 1);
    W32SetShellFolderRoot(nullptr);
    EXPECT_EQ(win32::ShellFolderRoot(), "/tmp/from-env");
    unsetenv("KELVO_DATA_ROOT");
    // No setter ran since the last check, so the default is worked out again on each call.
    EXPECT_EQ(win32::ShellFolderRoot(), "/tmp/kelvo-" + std::to_string(getuid()));
}

TEST(Win32ShellExecute, RecordedAndNotRun) {
    HINSTANCE r = ShellExecuteW(nullptr, u"open", u"https://meet.example/j/1", nullptr, nullptr, SW_SHOW);
    EXPECT_GT(reinterpret_cast<INT_PTR>(r), 32);
    auto calls = win32::ShellExecuteCalls();
    // Expects an empty record at the start: a test that runs earlier in the same process must
    // clear its calls.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].verb, u"open");
    EXPECT_EQ(calls[0].file, u"https://meet.example/j/1");
    EXPECT_EQ(calls[0].parameters, u"");
    EXPECT_EQ(calls[0].show, SW_SHOW);
}

}  // namespace
