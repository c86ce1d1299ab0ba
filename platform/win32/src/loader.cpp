// The loader: modules are shared objects; DllMain runs at the first load and the last free, as on Windows.
#include <windows.h>

#include <win32/testing.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core_internal.h"

#ifndef ERROR_BAD_EXE_FORMAT
#define ERROR_BAD_EXE_FORMAT 193L
#endif

namespace {

// The entry point is found by name with dlsym and must have this exact signature. The third
// argument is passed as null at attach and at detach.
typedef BOOL (*DllMainProc)(HINSTANCE, DWORD, LPVOID);

// One entry per loaded object, however many times it was asked for. Load creates it, FreeLibrary
// removes it, and while it exists it owns one dlopen reference.
struct Module {
    void* dl = nullptr;
    std::string path;
    // Loads not yet matched by FreeLibrary. The dynamic linker's own count stays at one reference
    // per entry, so this number alone decides when the object goes.
    int count = 0;
    bool pinned = false;  // loaded before the loader saw it (linked in): never unloaded
};

// State shared by the exported functions. Modules are keyed by load address, the same value that
// dladdr reports as dli_fbase, so a handle, an address inside a module and a map key can be
// compared directly.
struct Loader {
    // It has to be recursive: a DllMain may itself call LoadLibrary, FreeLibrary or GetProcAddress
    // on the same thread, and each of these takes the lock again.
    std::recursive_mutex lock;  // held while DllMain runs, like the loader lock
    std::map<HMODULE, Module> modules;
    std::set<HMODULE> noThreadCalls;
};

// Created on first use and not destroyed, so modules that free libraries from static destructors
// at process exit still find a live lock and map.
Loader& L() {
    static Loader* l = new Loader;
    return *l;
}

struct Found {
    HMODULE base = nullptr;
    std::string path;
};

// Walks the process's loaded objects; the callback sees each one's load address and path.
template <class F>
void ForEachObject(F&& f) {
    // dl_iterate_phdr accepts only a plain function pointer and a void pointer, so the callable
    // travels through this small context.
    struct Ctx {
        F* f;
    } ctx{&f};
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) -> int {
            auto* c = static_cast<Ctx*>(data);
            // All bits set means no loadable segment has been seen yet; an object that still has
            // this value after the loop is skipped.
            ElfW(Addr) lowest = ~static_cast<ElfW(Addr)>(0);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
                    lowest = info->dlpi_phdr[i].p_vaddr;
            }
            if (lowest == ~static_cast<ElfW(Addr)>(0)) return 0;
            long page = sysconf(_SC_PAGESIZE);
            // dlpi_addr is only the offset added to the file's addresses, so the lowest loadable
            // segment is added and the sum rounded down to a page. With offset 0x7f0000000000,
            // lowest segment 0x1234 and 4096-byte pages the base is 0x7f0000001000. This has to
            // agree with dli_fbase, or handles found by the walk would not match those in the map.
            ElfW(Addr) base = (info->dlpi_addr + lowest) & ~static_cast<ElfW(Addr)>(page - 1);
            std::string path = info->dlpi_name ? info->dlpi_name : "";
            bool isExe = path.empty();
            // A nonzero result ends the walk, so a callback returns true once it has found its
            // object.
            return (*c->f)(reinterpret_cast<HMODULE>(base), path, isExe) ? 1 : 0;
        },
        &ctx);
}

std::string ExePath() {
    char buf[PATH_MAX];
    // readlink writes no terminator; one byte is held back for the zero stored below. Failure
    // gives an empty string.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) return {};
    buf[n] = 0;
    return buf;
}

// "/usr/lib/a.so" gives "/usr/lib", "/a.so" gives "/", and a bare "a.so" gives ".".
std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Changes ASCII letters only, so the result does not depend on the C locale and UTF-8 bytes above
// 127 pass through untouched.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// These names have no file of their own here: callers answer them with SelfModule, the object this
// code is linked into. Case and a ".dll" ending are ignored, so "USER32.dll" and "user32" both
// match.
bool IsSystemLibrary(const std::string& name) {
    static const char* const names[] = {"user32", "kernel32", "gdi32", "shell32", "ole32", "oleaut32", "advapi32",
                                        "shcore", "comctl32", "msimg32"};
    std::string base = Lower(BaseName(name));
    if (EndsWith(base, ".dll")) base.resize(base.size() - 4);
    for (const char* n : names) {
        if (base == n) return true;
    }
    return false;
}

// "dir\name.dll" -> "dir/name.so"; a name without an extension gets one, as Windows adds ".dll".
std::string LinuxName(std::u16string_view wide) {
    std::string name = w32core::Utf16ToUtf8(wide);
    // A letter and a colon mark a drive path, which MapPath turns into a host path before the
    // slashes and the extension are handled.
    bool drive = name.size() >= 2 && name[1] == ':' &&
                 ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (drive) name = w32core::MapPath(wide);
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    std::string base = BaseName(name);
    if (EndsWith(Lower(base), ".dll")) name.replace(name.size() - 4, 4, ".so");
    else if (base.find('.') == std::string::npos) name += ".so";
    else if (!base.empty() && base.back() == '.') name.pop_back();  // a trailing dot means "no extension"
    return name;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Resolves links and dot segments so that two spellings of one file compare equal. A path that
// realpath can't resolve comes back unchanged.
std::string Normalised(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : path;
}

// Goes from a dlopen handle to the module handle. The dynamic section lies inside the object, so
// dladdr on its address gives the base in the same form as everywhere else; the link map's l_addr
// is only an offset and need not equal it.
HMODULE BaseOfHandle(void* dl) {
    struct link_map* lm = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &lm) != 0 || !lm) return nullptr;
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(lm->l_ld), &info)) return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

// Kept apart from the loader lock, so the call log can be read without waiting for a DllMain that
// is running.
std::mutex& CallsLock() {
    static auto* m = new std::mutex;
    return *m;
}

std::vector<win32::LoadLibraryCall>& Calls() {
    static auto* calls = new std::vector<win32::LoadLibraryCall>;
    return *calls;
}

// Common path of the LoadLibrary functions: log the call, resolve the name to an existing file,
// then either count one more use of a known module or open it and run its DllMain. The caller
// address serves only to pick the folder for relative names.
HMODULE Load(LPCWSTR wideName, const void* caller, const char* function, DWORD flags) {
    // Logged before any checks, so calls that fail and calls for system libraries appear too; a
    // null name is the exception.
    if (wideName) {
        std::lock_guard g(CallsLock());
        Calls().push_back({function, wideName, flags});
    }
    if (!wideName || !*wideName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string wide(wideName);
    // No entry is made and nothing is counted; FreeLibrary accepts this handle without counting as
    // well.
    if (IsSystemLibrary(w32core::Utf16ToUtf8(wide))) return w32core::SelfModule();

    std::string name = LinuxName(wide);
    const bool absolute = !name.empty() && name[0] == '/';
    // With the altered search path the folder comes from the name itself, so the name must be a full path.
    if (!absolute && (flags & LOAD_WITH_ALTERED_SEARCH_PATH)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path;
    if (absolute) {
        if (FileExists(name)) path = name;
    } else {
        // A relative name resolves only against the folder of the module that asks.
        std::string candidate = w32core::ModuleFolderOf(caller) + "/" + name;
        if (FileExists(candidate)) path = candidate;
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    path = Normalised(path);

    Loader& l = L();
    std::lock_guard g(l.lock);
    // RTLD_NOLOAD opens nothing new: it succeeds only if the object is already in the process.
    // That tells a module that was linked in or opened elsewhere, whose DllMain must not be run
    // here, from a fresh load.
    void* already = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    void* dl = already ? already : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    HMODULE base = BaseOfHandle(dl);
    auto it = l.modules.find(base);
    if (it != l.modules.end()) {
        dlclose(dl);  // one dl reference per module; the count is ours
        ++it->second.count;
        return base;
    }
    Module m;
    m.dl = dl;
    m.path = path;
    m.count = 1;
    if (already) {
        m.pinned = true;  // attached when the process started
        l.modules.emplace(base, m);
        return base;
    }
    // Entered before DllMain runs, so that code in it can already look up its own module, and a
    // nested load of the same file only raises the count instead of attaching twice.
    l.modules.emplace(base, m);
    auto entry = reinterpret_cast<DllMainProc>(dlsym(dl, "DllMain"));
    if (entry) {
        // dlsym also searches the libraries this object depends on. Without the address check a
        // module with no DllMain would run that of a dependency.
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(entry), &info) || info.dli_fbase != base) entry = nullptr;
    }
    // A false result from attach fails the load: the module gets its detach call while still
    // mapped, then the entry and the reference go. The error is set last so that the cleanup can't
    // overwrite it.
    if (entry && !entry(reinterpret_cast<HINSTANCE>(base), DLL_PROCESS_ATTACH, nullptr)) {
        entry(reinterpret_cast<HINSTANCE>(base), DLL_PROCESS_DETACH, nullptr);
        l.modules.erase(base);
        dlclose(dl);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return base;
}

}  // namespace

namespace w32core {

// Finds its own object by passing its own address to dladdr; the static runs the lookup once, even
// with several threads.
HMODULE SelfModule() {
    static HMODULE self = [] {
        Dl_info info{};
        dladdr(reinterpret_cast<void*>(&SelfModule), &info);
        return static_cast<HMODULE>(info.dli_fbase);
    }();
    return self;
}

// The dynamic linker reports the main program with an empty name, which ForEachObject passes on as
// isExe.
HMODULE ExecutableModule() {
    static HMODULE exe = [] {
        HMODULE found = nullptr;
        ForEachObject([&](HMODULE base, const std::string&, bool isExe) {
            if (isExe) found = base;
            return isExe;
        });
        return found;
    }();
    return exe;
}

// Null means the executable. Modules in the map give their stored path; others, such as linked-in
// libraries nobody loaded by name, are found by walking the process. An empty result means that no
// object has this base, and callers use it as the test for a valid handle.
std::string ModulePath(HMODULE module) {
    if (!module || module == ExecutableModule()) return ExePath();
    {
        Loader& l = L();
        std::lock_guard g(l.lock);
        auto it = l.modules.find(module);
        if (it != l.modules.end()) return it->second.path;
    }
    std::string path;
    ForEachObject([&](HMODULE base, const std::string& p, bool isExe) {
        if (base != module) return false;
        path = isExe ? ExePath() : Normalised(p);
        return true;
    });
    return path;
}

// An address that belongs to no object, or null, falls back to the executable's folder.
std::string ModuleFolderOf(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info)) return Folder(ExePath());
    return Folder(ModulePath(static_cast<HMODULE>(info.dli_fbase)));
}

}  // namespace w32core

extern "C" {

// The return address must be read here, in the exported function itself: it lies in the calling
// module, whereas inside Load it would point into this library.
HMODULE LoadLibraryW(LPCWSTR name) { return Load(name, __builtin_return_address(0), "LoadLibraryW", 0); }

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD flags) {
    return Load(name, __builtin_return_address(0), "LoadLibraryExW", flags);
}

HMODULE LoadLibraryA(LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The converted string must outlive the call, since Load works on a pointer into it.
    std::u16string wide = w32core::Utf8ToUtf16(name);
    return Load(wide.c_str(), __builtin_return_address(0), "LoadLibraryA", 0);
}

BOOL FreeLibrary(HMODULE module) {
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Matches Load and GetModuleHandleW, which hand out this handle without counting, so paired
    // calls succeed.
    if (module == w32core::SelfModule()) return TRUE;
    Loader& l = L();
    std::lock_guard g(l.lock);
    auto it = l.modules.find(module);
    if (it == l.modules.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The count drops first, even for a pinned module, and is then put back to at least 1. A
    // pinned module with count 1 goes to 0, is reset to 1 and stays loaded.
    if (--it->second.count > 0 || it->second.pinned) {
        if (it->second.count < 1) it->second.count = 1;
        return TRUE;
    }
    // Copied out because the entry is erased before dlclose. Detach has to come before dlclose,
    // which may unmap the code of DllMain.
    void* dl = it->second.dl;
    auto entry = reinterpret_cast<DllMainProc>(dlsym(dl, "DllMain"));
    if (entry) {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(entry), &info) && info.dli_fbase == module)
            entry(reinterpret_cast<HINSTANCE>(module), DLL_PROCESS_DETACH, nullptr);
    }
    l.modules.erase(module);
    // A module loaded later can land on the same address and must not inherit the setting.
    l.noThreadCalls.erase(module);
    dlclose(dl);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    // A pointer value below 65536 is an ordinal, not a string. Shared objects have no ordinals, so
    // these are refused before anything reads the name.
    if (!name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!module) module = w32core::ExecutableModule();
    void* dl = nullptr;
    // Set when the handle was opened just for this lookup, so that its extra reference is given
    // back below; a handle from the map belongs to its entry and is left open.
    bool temporary = false;
    {
        Loader& l = L();
        std::lock_guard g(l.lock);
        auto it = l.modules.find(module);
        if (it != l.modules.end()) dl = it->second.dl;
    }
    if (!dl) {
        if (module == w32core::ExecutableModule()) {
            dl = dlopen(nullptr, RTLD_NOW);
        } else {
            std::string path = w32core::ModulePath(module);
            if (path.empty()) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            dl = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        }
        temporary = dl != nullptr;
    }
    void* sym = dl ? dlsym(dl, name) : nullptr;
    if (sym) {
        // Only the module's own exports count, not those of what it links against.
        Dl_info info{};
        if (!dladdr(sym, &info) || info.dli_fbase != module) sym = nullptr;
    }
    if (temporary) dlclose(dl);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

// Looks among the objects now in the process and adds no reference. A name with a folder is
// compared as a resolved path, a bare name by file name without regard to case: "Plugin" becomes
// "plugin.so" and matches "/opt/app/Plugin.so".
HMODULE GetModuleHandleW(LPCWSTR name) {
    if (!name) return w32core::ExecutableModule();
    std::string wanted = w32core::Utf16ToUtf8(name);
    if (IsSystemLibrary(wanted)) return w32core::SelfModule();
    wanted = LinuxName(name);
    bool withPath = wanted.find('/') != std::string::npos;
    std::string wantedBase = Lower(BaseName(wanted));
    HMODULE found = nullptr;
    ForEachObject([&](HMODULE base, const std::string& p, bool isExe) {
        std::string path = isExe ? ExePath() : p;
        bool match = withPath ? Normalised(path) == Normalised(wanted) : Lower(BaseName(path)) == wantedBase;
        if (match) found = base;
        return match;
    });
    if (!found) SetLastError(ERROR_MOD_NOT_FOUND);
    return found;
}

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR nameOrAddress, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    HMODULE found = nullptr;
    // With this flag the second argument is not a string but an address inside the wanted module.
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        Dl_info info{};
        if (nameOrAddress && dladdr(nameOrAddress, &info)) found = static_cast<HMODULE>(info.dli_fbase);
    } else {
        found = GetModuleHandleW(nameOrAddress);
    }
    if (!found) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    // Only modules in the map can be counted or pinned; for others the handle is returned as it
    // is. Pinning leaves the count alone, since FreeLibrary keeps a pinned module whatever its
    // count.
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)) {
        Loader& l = L();
        std::lock_guard g(l.lock);
        auto it = l.modules.find(found);
        if (it != l.modules.end()) {
            if (flags & GET_MODULE_HANDLE_EX_FLAG_PIN) it->second.pinned = true;
            else ++it->second.count;
        }
    }
    *module = found;
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size) {
    std::string path = w32core::ModulePath(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::u16string wide = w32core::Utf8ToUtf16(path);
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    size_t n = w32core::CopyTruncated(wide, out, size);
    // A cut path is reported by returning the full buffer size along with the error; a path that
    // fits returns its length without the terminator.
    if (n < wide.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(n);
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size) {
    std::string path = w32core::ModulePath(module);
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The size is at least 1 here, so the subtraction can't wrap. With size 5 and "/a/bcd", n is
    // 4: the buffer gets "/a/b" and a zero, and 5 is returned. Lengths count UTF-8 bytes.
    size_t n = path.size() < size - 1 ? path.size() : size - 1;
    path.copy(out, n);
    out[n] = 0;
    if (n < path.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(n);
}

// Only records the wish, for ThreadLibraryCallsDisabled to report. Any module that ModulePath can
// name is accepted, whether or not the loader has an entry for it.
BOOL DisableThreadLibraryCalls(HMODULE module) {
    if (!module || w32core::ModulePath(module).empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Loader& l = L();
    std::lock_guard g(l.lock);
    l.noThreadCalls.insert(module);
    return TRUE;
}

}  // extern "C"

namespace win32 {
bool ThreadLibraryCallsDisabled(HMODULE module) {
    Loader& l = L();
    std::lock_guard g(l.lock);
    return l.noThreadCalls.count(module) != 0;
}
}  // namespace win32

namespace win32 {

// Returns a copy made under the lock, so the caller can go through it while other threads keep
// loading.
std::vector<LoadLibraryCall> LoadLibraryCalls() {
    std::lock_guard g(CallsLock());
    return Calls();
}

}  // namespace win32
