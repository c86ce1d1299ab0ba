// A module for the loader tests: DllMain appends what it saw to W32TESTMODULE_LOG, which outlives the module.
#include <windows.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {
void Append(const char* event) {
    const char* old = std::getenv("W32TESTMODULE_LOG");
    std::string log = old ? old : "";
    log += event;
    log += ';';
    setenv("W32TESTMODULE_LOG", log.c_str(), 1);
}

HMODULE Self() {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&Self), &info);
    return static_cast<HMODULE>(info.dli_fbase);
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    bool own = instance == Self();
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        Append(own ? "attach" : "attach-wrong-handle");
        if (std::getenv("W32TESTMODULE_FAIL_ATTACH")) return FALSE;
    } else if (reason == DLL_PROCESS_DETACH) {
        Append(own ? "detach" : "detach-wrong-handle");
    }
    return TRUE;
}

__attribute__((visibility("default"))) int W32TestModuleAnswer() { return 42; }

// Loads a library by a name relative to this module's folder.
// Not a tail call: the loader finds the asking module from its return address.
__attribute__((visibility("default"))) HMODULE W32TestModuleLoad(LPCWSTR name) {
    HMODULE h = LoadLibraryW(name);
    asm volatile("" ::: "memory");
    return h;
}
}
