// Files by handle: CreateFileW, WriteFile, FlushFileBuffers, CloseHandle, DeleteFileW and MoveFileExW over the
// local file system, paths mapped as W32MapPath maps them.
//
// A file CreateFileW makes takes the rights a file under the user's profile inherits there: its owner's alone
// (0600); security attributes are not read. CREATE_NEW never opens what stands at the name, a link included
// (ERROR_FILE_EXISTS); it is the only disposition the module uses, and any other is refused
// (ERROR_INVALID_PARAMETER). Share modes are not enforced. CloseHandle closes only handles CreateFileW gave.
#pragma once

#include "win32/types.h"

#ifndef GENERIC_READ
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#endif
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

extern "C" {
W32_API HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                           DWORD disposition, DWORD flags, HANDLE templateFile);
// overlapped must be null.
W32_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPVOID overlapped);
W32_API BOOL FlushFileBuffers(HANDLE file);
W32_API BOOL CloseHandle(HANDLE handle);
// A link is removed itself, never what it names; a folder is refused (ERROR_ACCESS_DENIED).
W32_API BOOL DeleteFileW(LPCWSTR name);
// Renames in one step; without MOVEFILE_REPLACE_EXISTING an existing target is refused (ERROR_ALREADY_EXISTS),
// and a folder as the target always is (ERROR_ACCESS_DENIED). A link as the target is replaced itself.
W32_API BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags);
}

#define CreateFile CreateFileW
#define DeleteFile DeleteFileW
#define MoveFileEx MoveFileExW
