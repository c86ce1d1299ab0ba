// Module resources: FindResourceW and friends, fed by each module's embedded resource table.
#pragma once

#include "win32/types.h"

// One embedded resource. Type and name are UTF-8; a numeric id is written "#123", as the resource compiler does.
struct W32EmbeddedResource {
    const char* type;
    const char* name;
    const unsigned char* data;
    size_t size;
};

extern "C" {
// Called by a module's generated resource table when the module is loaded and unloaded.
W32_API void W32RegisterModuleResources(HMODULE module, const W32EmbeddedResource* entries, size_t count);
W32_API void W32UnregisterModuleResources(HMODULE module);
}

// Predefined resource types.
#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_HTML MAKEINTRESOURCEW(23)

// Standard cursors.
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)

extern "C" {
// Names and types are strings (matched without regard to case) or MAKEINTRESOURCE ids, an id matching the "#123"
// form. A null module is the executable.
W32_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
W32_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
W32_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
W32_API LPVOID LockResource(HGLOBAL data);
W32_API DWORD SizeofResource(HMODULE module, HRSRC resource);
W32_API BOOL FreeResource(HGLOBAL data);

// From the module's string table (resource STRINGTABLE "#1": "id<TAB>text" lines, UTF-8, escapes \n \t \\,
// '#' starts a comment line). size 0: *(LPCWSTR*)out receives a read-only pointer to the text (not terminated)
// and the result is its length. Otherwise copies up to size - 1 units with a NUL and returns the units copied.
// 0 when the id is missing.
W32_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int size);

// Standard cursors for a null module (IDC_*); a cursor resource of a module is not supported (null).
W32_API HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
W32_API HCURSOR SetCursor(HCURSOR cursor);
W32_API HCURSOR GetCursor(void);
}

#define FindResource FindResourceW
#define FindResourceEx FindResourceExW
#define LoadString LoadStringW
#define LoadCursor LoadCursorW
