// Helpers shared by the core sources (loader, clock, resources, shell, windows).
#pragma once

#include <string>
#include <string_view>

#include <windows.h>

#include "win32/utf.h"

namespace w32core {

using win32::Utf16ToUtf8;
using win32::Utf8ToUtf16;
inline std::u16string Wide(LPCWSTR text) { return text ? std::u16string(text) : std::u16string(); }

// Copies text into out[size] with a NUL, truncating; returns the units copied without the NUL.
size_t CopyTruncated(std::u16string_view text, LPWSTR out, size_t size);

// Simple case mapping for names compared without regard to case (classes, resources, modules).
std::u16string UpperAscii(std::u16string_view text);

// Wakes every thread's message loop so it re-checks its timers (after the clock moved).
void WakeAllLoops();
// Re-bases timer due times when the clock is replaced (ticks are not continuous across clocks).
void RebaseTimers(ULONGLONG oldNow, ULONGLONG newNow);

}  // namespace w32core

namespace w32core {
// The clock's ticks (milliseconds, never going back while one clock is installed).
ULONGLONG Ticks();
}  // namespace w32core

namespace w32core {
// The folder (no trailing slash) of the module holding an address; the executable's folder for the host.
std::string ModuleFolderOf(const void* address);
// The Linux path of a module by handle (load address); empty when none is loaded there.
std::string ModulePath(HMODULE module);
// libwin32's own handle.
HMODULE SelfModule();
HMODULE ExecutableModule();
// Windows path -> Linux path (see W32MapPath).
std::string MapPath(std::u16string_view windowsPath);
}  // namespace w32core
