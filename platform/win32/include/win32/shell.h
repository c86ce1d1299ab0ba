// Shell folders and ShellExecuteW. Special folders are Linux folders under one root (W32SetShellFolderRoot);
// Windows-style paths map onto Linux ones with W32MapPath.
#pragma once

#include "win32/types.h"

#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_FLAG_CREATE 0x8000

#define SE_ERR_NOASSOC 31

extern "C" {
// buf has room for MAX_PATH units. FALSE for a folder it does not know, or one it could not create.
W32_API BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR buf, int csidl, BOOL create);
// Creates the folder and its parents: ERROR_SUCCESS, ERROR_ALREADY_EXISTS, ERROR_BAD_PATHNAME (relative path)
// or ERROR_PATH_NOT_FOUND.
W32_API int SHCreateDirectoryExW(HWND owner, LPCWSTR path, const void* security);
// Recorded (win32::ShellExecuteCalls), never run; returns a value above 32 as success.
W32_API HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                INT show);

// The root of the special folders: $KELVO_DATA_ROOT, else /tmp/kelvo-<uid>. Empty or null restores the default.
W32_API void W32SetShellFolderRoot(const char* path);
// Maps a Windows-style path to a Linux one (UTF-8): '\' becomes '/', and a drive "X:" becomes <root>/X.
// Writes at most size bytes with the NUL; returns the length needed without the NUL.
W32_API size_t W32MapPath(LPCWSTR path, char* out, size_t size);
}

#define SHGetSpecialFolderPath SHGetSpecialFolderPathW
#define SHCreateDirectoryEx SHCreateDirectoryExW
#define ShellExecute ShellExecuteW
