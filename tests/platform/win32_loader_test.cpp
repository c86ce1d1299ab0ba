// The loader: ".dll" names, folders that relative names resolve against, DllMain at first load and last free.
#include <windows.h>

#include <win32/testing.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Each byte becomes one UTF-16 unit, so this suits ASCII names only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string ModuleFolder() { return std::string(KELVO_BIN_DIR) + "/w32test"; }

// The module's DllMain notes are kept in an environment variable, which belongs to the process and
// so can still be read once the module is unmapped. An unset variable reads as an empty log.
std::string Log() {
    const char* log = std::getenv("W32TESTMODULE_LOG");
    return log ? log : "";
}

std::string Real(const std::string& p) {
    char buf[PATH_MAX];
    return realpath(p.c_str(), buf) ? buf : p;
}

class Win32Loader : public ::testing::Test {
protected:
    // The environment is shared by all tests of one process, so a log or a forced attach failure
    // left by an earlier test must be cleared before the next load.
    void SetUp() override {
        unsetenv("W32TESTMODULE_LOG");
        unsetenv("W32TESTMODULE_FAIL_ATTACH");
        // Windows-style absolute name: backslashes and ".dll".
        std::string path = ModuleFolder() + "/w32testmodule.dll";
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        // The loop turned the leading slash too; putting it back keeps the name absolute on the
        // host, as in "/bin\w32test\w32testmodule.dll". This overwrites the first character, so
        // KELVO_BIN_DIR must be an absolute path.
        path[0] = '/';
        windowsName_ = Wide(path);
    }
    std::u16string windowsName_;
};

TEST_F(Win32Loader, DllMainRunsAtFirstLoadAndLastFreeOnly) {
    HMODULE a = LoadLibraryW(windowsName_.c_str());
    ASSERT_NE(a, nullptr) << GetLastError();
    EXPECT_EQ(Log(), "attach;");
    EXPECT_TRUE(win32::ThreadLibraryCallsDisabled(a));
    // The second load spells the same file with forward slashes and uses the narrow call; equal
    // handles show that the module is recognised whatever the spelling.
    HMODULE b = LoadLibraryA((ModuleFolder() + "/w32testmodule.dll").c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(Log(), "attach;");  // counted, not attached again

    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(Log(), "attach;");
    EXPECT_NE(GetModuleHandleW(u"w32testmodule.dll"), nullptr);
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_EQ(Log(), "attach;detach;");
    EXPECT_EQ(GetModuleHandleW(u"w32testmodule.dll"), nullptr);  // unmapped
    EXPECT_FALSE(FreeLibrary(a));

    HMODULE again = LoadLibraryW(windowsName_.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Log(), "attach;detach;attach;");
    FreeLibrary(again);
}

TEST_F(Win32Loader, HandleIsTheLoadAddressAndExportsAreFound) {
    HMODULE h = LoadLibraryW(windowsName_.c_str());
    ASSERT_NE(h, nullptr);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(h, "W32TestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    // dladdr gives the base address of the image that holds the function, so this ties the handle
    // to the load address; an opaque dlopen handle would not pass.
    Dl_info info{};
    ASSERT_TRUE(dladdr(reinterpret_cast<void*>(answer), &info));
    EXPECT_EQ(info.dli_fbase, static_cast<void*>(h));
    EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    // Symbols of what the module links against are not its exports.
    EXPECT_EQ(GetProcAddress(h, "LoadLibraryW"), nullptr);

    WCHAR name[MAX_PATH];
    DWORD n = GetModuleFileNameW(h, name, MAX_PATH);
    std::u16string expected = Wide(Real(ModuleFolder() + "/w32testmodule.so"));
    EXPECT_EQ(std::u16string(name, n), expected);
    WCHAR small[5];
    // On truncation the call returns the buffer size, not a length: 5 slots take 4 characters and
    // the terminator.
    EXPECT_EQ(GetModuleFileNameW(h, small, 5), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::u16string(small), expected.substr(0, 4));
    FreeLibrary(h);
}

TEST_F(Win32Loader, RelativeNamesResolveAgainstTheLoadingModuleNeverTheCurrentFolder) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(ModuleFolder().c_str()), 0);  // the module sits in the current folder, not beside the host
    EXPECT_EQ(LoadLibraryW(u"w32testmodule.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

    HMODULE h = LoadLibraryW(windowsName_.c_str());
    ASSERT_NE(h, nullptr);
    auto load = reinterpret_cast<HMODULE (*)(LPCWSTR)>(GetProcAddress(h, "W32TestModuleLoad"));
    ASSERT_NE(load, nullptr);
    // The request now comes from code inside the module, so the name that failed from the host
    // resolves in the module's own folder.
    EXPECT_EQ(load(u"w32testmodule.dll"), h);  // beside the module that asks
    EXPECT_EQ(load(u"w32testmodule"), h);      // no extension: the loader adds one
    EXPECT_EQ(Log(), "attach;");
    // Three references are held: one from the host's load and one from each of the two loads the
    // module made. Only the third free detaches.
    FreeLibrary(h);
    FreeLibrary(h);
    FreeLibrary(h);
    EXPECT_EQ(Log(), "attach;detach;");
    ASSERT_EQ(chdir(cwd), 0);

    // The host's own relative names resolve against its executable's folder.
    WCHAR exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::u16string exePath(exe, n);
    if (exePath.substr(0, exePath.rfind(u'/')) != Wide(Real(KELVO_BIN_DIR))) GTEST_SKIP() << "not run from the bin folder";
    HMODULE rel = LoadLibraryW(u"w32test\\w32testmodule.dll");
    EXPECT_NE(rel, nullptr);
    FreeLibrary(rel);
}

TEST_F(Win32Loader, FailedAttachUnloadsAndReports) {
    setenv("W32TESTMODULE_FAIL_ATTACH", "1", 1);
    EXPECT_EQ(LoadLibraryW(windowsName_.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    // DllMain gets its detach call even after refusing the attach, so both notes are there by the
    // time the load reports failure.
    EXPECT_EQ(Log(), "attach;detach;");
    EXPECT_EQ(GetModuleHandleW(u"w32testmodule.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA("/no/such/folder/lib.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(Win32Loader, User32IsTheStandInItself) {
    HMODULE user32 = LoadLibraryW(u"User32.dll");
    ASSERT_NE(user32, nullptr);
    auto filter = reinterpret_cast<BOOL (*)(UINT, DWORD)>(GetProcAddress(user32, "ChangeWindowMessageFilter"));
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter(WM_COPYDATA, MSGFLT_ADD));
    ASSERT_EQ(win32::MessageFilterCalls().size(), 1u);
    EXPECT_EQ(win32::MessageFilterCalls()[0], std::make_pair(static_cast<UINT>(WM_COPYDATA), static_cast<DWORD>(1)));
    EXPECT_TRUE(FreeLibrary(user32));

    Dl_info info{};
    // A static object lies in the test executable's own image, so dladdr gives the base that a
    // null module name must return.
    static int local;
    ASSERT_TRUE(dladdr(&local, &info));
    EXPECT_EQ(GetModuleHandleW(nullptr), static_cast<HMODULE>(info.dli_fbase));
}

}  // namespace
