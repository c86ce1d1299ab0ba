// Files by handle: what CREATE_NEW, DeleteFileW and MoveFileExW do with what already stands at a name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <windows.h>

#include "ScratchFolder.h"
#include "win32/utf.h"

namespace {

namespace fs = std::filesystem;

// Checks how the Win32 file calls treat names that are already taken by a file, a folder or a
// symbolic link. The tests act through the Win32 functions and then look at the result with the
// standard library and stat, so the calls are not judged by their own reports alone. readAll
// returns a file's bytes unchanged, or an empty string if it cannot be opened.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Win32File : public ::testing::Test {
protected:
    // Turns a leaf name into the full UTF-16 path that the Win32 calls take. The result is a
    // temporary, so its c_str() may be used only within the same expression.
    std::u16string name(const std::string& leaf) { return win32::Utf8ToUtf16((folder.path() / leaf).string()); }
    // CREATE_NEW succeeds only if nothing stands at the name. The caller owns the returned handle
    // and must close it.
    HANDLE createNew(const std::string& leaf) {
        return CreateFileW(name(leaf).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    testsupport::ScratchFolder folder{"kelvo-w32file"};
};

TEST_F(Win32File, CreateNewMakesAFileOfTheOwnersAloneAndNeverOpensWhatStandsAtTheName) {
    HANDLE file = createNew("new.bin");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    // Closing a handle twice is an error that gets reported, so the first close must have retired
    // it.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(readAll(folder.path() / "new.bin"), "abc");
    struct stat st {};
    ASSERT_EQ(::stat((folder.path() / "new.bin").c_str(), &st), 0);
    // The mask keeps the permission bits alone: read and write for the owner, nothing for group or
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An existing file, a link to one and a link to nothing are all refused.
    std::ofstream(folder.path() / "target.txt") << "target";
    fs::create_symlink(folder.path() / "target.txt", folder.path() / "link");
    fs::create_symlink(folder.path() / "nowhere", folder.path() / "dangling");
    for (const char* leaf : {"new.bin", "link", "dangling"}) {
        EXPECT_EQ(createNew(leaf), INVALID_HANDLE_VALUE) << leaf;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS)) << leaf;
    }
    // Following the dangling link would have created its target, so the target's absence shows
    // that the link was not followed.
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
    EXPECT_EQ(readAll(folder.path() / "target.txt"), "target");
}

TEST_F(Win32File, DeleteAndMoveActOnALinkItselfAndRefuseFolders) {
    std::ofstream(folder.path() / "target.txt") << "target";
    std::ofstream(folder.path() / "other.txt") << "other";
    fs::create_symlink(folder.path() / "target.txt", folder.path() / "link");
    fs::create_directory(folder.path() / "dir");

    // Only the link goes; the file it points to keeps its content.
    EXPECT_TRUE(DeleteFileW(name("link").c_str()));
    EXPECT_EQ(readAll(folder.path() / "target.txt"), "target");
    EXPECT_FALSE(DeleteFileW(name("dir").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(DeleteFileW(name("missing").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The link was deleted above and is needed again as the destination of the moves.
    fs::create_symlink(folder.path() / "target.txt", folder.path() / "link");
    EXPECT_FALSE(MoveFileExW(name("other.txt").c_str(), name("link").c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The replace flag puts the moved file in place of the link itself. The name then holds a
    // regular file, and the old target is not written through.
    EXPECT_TRUE(MoveFileExW(name("other.txt").c_str(), name("link").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::is_symlink(folder.path() / "link"));
    EXPECT_EQ(readAll(folder.path() / "link"), "other");
    EXPECT_EQ(readAll(folder.path() / "target.txt"), "target");
    // Replacing covers files only; a folder at the destination is refused even with the flag.
    EXPECT_FALSE(MoveFileExW(name("link").c_str(), name("dir").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

}  // namespace
