// Shell folders under one root, Windows-to-Linux path mapping and ShellExecuteW (recorded, never run).
#include <windows.h>

#include <win32/testing.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "core_internal.h"

namespace {

// The lock guards both the root and the recorded calls.
struct Shell {
    std::mutex lock;
    std::string root;  // empty: the default
    std::vector<win32::ShellExecuteCall> calls;
};

Shell& S() {
    static Shell* s = new Shell;
    return *s;
}

// The root set by the program wins, then the environment variable, then a directory per user: uid
// 1000 gives a name ending in "-1000". It takes the lock itself, so callers must not hold it.
std::string Root() {
    std::lock_guard g(S().lock);
    if (!S().root.empty()) return S().root;
    const char* env = std::getenv("KELVO_DATA_ROOT");
    if (env && *env) return env;
    return "/tmp/kelvo-" + std::to_string(getuid());
}

bool IsDir(const std::string& path) {
    // stat follows symbolic links, so a link to a directory counts as one.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p; 0 or the errno of the first failure.
int MakeDirs(const std::string& path) {
    if (path.empty()) return ENOENT;
    // Starts at 1 so that the leading slash is not taken for an empty part. "/a/b" creates "/a",
    // then "/a/b".
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (IsDir(part)) continue;
        // EEXIST is tolerated because another process may have just made the directory; the check
        // below then rules out a plain file.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
        if (!IsDir(part)) return ENOTDIR;
    }
    return 0;
}

}  // namespace

namespace w32core {
// Turns a drive letter into a directory under the root: with root "/r", "c:\Temp\a.txt" becomes
// "/r/C/Temp/a.txt". A path without a drive only has its prefix removed and its slashes turned.
std::string MapPath(std::u16string_view windowsPath) {
    std::u16string_view p = windowsPath;
    if (p.substr(0, 4) == u"\\\\?\\") p.remove_prefix(4);
    std::string out;
    if (p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'))) {
        out = Root() + "/" + static_cast<char>(p[0] >= u'a' ? p[0] - u'a' + u'A' : p[0]);
        p.remove_prefix(2);
        // "C:temp" has no separator after the drive, so one is added to give "/C/temp" under the
        // root.
        if (!p.empty() && p[0] != u'\\' && p[0] != u'/') out += '/';
    }
    out += Utf16ToUtf8(p);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}
}  // namespace w32core

extern "C" {

BOOL SHGetSpecialFolderPathW(HWND, LPWSTR buf, int csidl, BOOL create) {
    if (!buf) return FALSE;
    const char* sub = nullptr;
    // The folder id sits in the low byte; the create flag is a higher bit and is tested
    // separately.
    switch (csidl & 0xFF) {
        case CSIDL_APPDATA: sub = "/AppData/Roaming"; break;
        case CSIDL_LOCAL_APPDATA: sub = "/AppData/Local"; break;
        default: return FALSE;
    }
    std::string path = Root() + sub;
    if (create || (csidl & CSIDL_FLAG_CREATE)) {
        if (MakeDirs(path) != 0) return FALSE;
    } else if (!IsDir(path)) {
        // Without a request to create it, a folder that does not exist is a failure.
        return FALSE;
    }
    std::u16string wide = w32core::Utf8ToUtf16(path);
    // The terminator must fit into MAX_PATH units too, so a path of exactly MAX_PATH is refused,
    // not cut.
    if (wide.size() >= MAX_PATH) return FALSE;
    w32core::CopyTruncated(wide, buf, MAX_PATH);
    return TRUE;
}

int SHCreateDirectoryExW(HWND, LPCWSTR path, const void*) {
    if (!path || !*path) return ERROR_BAD_PATHNAME;
    std::string p = w32core::MapPath(path);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // A path that is still relative after mapping had no drive and no leading slash, and is
    // refused.
    if (p.empty() || p[0] != '/') return ERROR_BAD_PATHNAME;
    if (IsDir(p)) return ERROR_ALREADY_EXISTS;
    struct stat st {};
    // A plain file in the way also reports that the name already exists.
    if (::stat(p.c_str(), &st) == 0) return ERROR_ALREADY_EXISTS;
    int err = MakeDirs(p);
    if (err == 0) return ERROR_SUCCESS;
    if (err == EACCES || err == EPERM || err == EROFS) return ERROR_ACCESS_DENIED;
    return ERROR_PATH_NOT_FOUND;
}

HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show) {
    win32::ShellExecuteCall call{hwnd,
                                 w32core::Wide(verb),
                                 w32core::Wide(file),
                                 w32core::Wide(parameters),
                                 w32core::Wide(directory),
                                 show};
    std::lock_guard g(S().lock);
    S().calls.push_back(std::move(call));
    // Callers of ShellExecuteW treat values above 32 as success.
    return reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(42));
}

void W32SetShellFolderRoot(const char* path) {
    std::lock_guard g(S().lock);
    // Null or an empty path brings back the default choice in Root. Trailing slashes go, but a
    // lone "/" stays.
    S().root = path ? path : "";
    while (S().root.size() > 1 && S().root.back() == '/') S().root.pop_back();
}

size_t W32MapPath(LPCWSTR path, char* out, size_t size) {
    std::string mapped = w32core::MapPath(w32core::Wide(path));
    if (out && size) {
        size_t n = mapped.size() < size - 1 ? mapped.size() : size - 1;
        mapped.copy(out, n);
        out[n] = 0;
    }
    // The full length without the terminator is returned even when the copy was cut, so a result
    // of size or more means truncation.
    return mapped.size();
}

}  // extern "C"

namespace win32 {
void SetShellFolderRoot(const std::string& path) { W32SetShellFolderRoot(path.c_str()); }
std::string ShellFolderRoot() { return Root(); }
std::string MapPath(const std::u16string& windowsPath) { return w32core::MapPath(windowsPath); }
std::vector<ShellExecuteCall> ShellExecuteCalls() {
    std::lock_guard g(S().lock);
    return S().calls;
}
void ClearShellExecuteCalls() {
    std::lock_guard g(S().lock);
    S().calls.clear();
}
}  // namespace win32
