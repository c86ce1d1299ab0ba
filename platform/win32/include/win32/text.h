// Text: code-page conversions, comparison and case folding, the C run-time's wide string and formatting
// functions, and the locale's date and time formats. Wide text is UTF-16 (WCHAR is char16_t).
#pragma once

#include <cstdarg>

#include "win32/types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_INVARIANT 0x007F
#define LOCALE_NEUTRAL 0x0000

#define NORM_IGNORECASE 0x00000001

#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

// GetLocaleInfoW types.
#define LOCALE_SDATE 0x0000001D
#define LOCALE_STIME 0x0000001E
#define LOCALE_SSHORTDATE 0x0000001F
#define LOCALE_SLONGDATE 0x00000020
#define LOCALE_STIMEFORMAT 0x00001003
#define LOCALE_SNAME 0x0000005C

// GetTimeFormatW / GetDateFormatW flags.
#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002

#ifndef ERROR_INVALID_PARAMETER
#define ERROR_INVALID_PARAMETER 87L
#endif
#ifndef ERROR_INSUFFICIENT_BUFFER
#define ERROR_INSUFFICIENT_BUFFER 122L
#endif
#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif
#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif

extern "C" {

// CP_ACP is UTF-8 here, so CP_ACP and CP_UTF8 agree. A length of -1 converts up to and including the NUL.
// An output size of 0 asks for the size needed; an output that is too small gives 0 (ERROR_INSUFFICIENT_BUFFER).
// Invalid sequences become U+FFFD (or "?" when a default character is asked for).
W32_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outSize);
W32_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outSize,
                                LPCSTR defaultChar, LPBOOL usedDefaultChar);

// CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN; 0 on failure. NORM_IGNORECASE compares Unicode case folds.
W32_API int CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int lengthA, LPCWSTR b, int lengthB);

W32_API int lstrlenW(LPCWSTR text);
W32_API int lstrcmpW(LPCWSTR a, LPCWSTR b);
W32_API int lstrcmpiW(LPCWSTR a, LPCWSTR b);
W32_API int _wcsicmp(const WCHAR* a, const WCHAR* b);
W32_API int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);

// Simple (one unit to one unit) Unicode case mapping of a UTF-16 unit.
W32_API WCHAR W32ToLower(WCHAR c);
W32_API WCHAR W32ToUpper(WCHAR c);

// _wtol: leading blanks, one sign, decimal digits up to the first other character; 0 without digits;
// saturates at the 32-bit limits.
W32_API LONG _wtol(const WCHAR* text);
W32_API int _wtoi(const WCHAR* text);

// Wide formatting with the Windows C run-time's conventions: %s and %ls are wide strings, %S and %hs narrow
// (UTF-8); %c is a wide character, %C/%hc narrow; %I64d, %lld, %I32d, %Iu size prefixes.
// _vsnwprintf: writes at most count characters; returns the length, with a NUL only when it is below count;
// -1 when the text does not fit.
W32_API int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);
W32_API int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
// The length the text would have, without its NUL.
W32_API int _vscwprintf(const WCHAR* format, va_list args);
W32_API int _scwprintf(const WCHAR* format, ...);
// Always NUL-terminated; -1 and an empty buffer when the text does not fit.
W32_API int vswprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, va_list args);
W32_API int swprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, ...);

// Locale formats: English (United States) unless W32SetUserLocale chose another. Results count WCHARs with
// the NUL; a size of 0 asks for the size needed; 0 on failure (ERROR_INSUFFICIENT_BUFFER when it does not fit).
W32_API int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR out, int outSize);
W32_API int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR picture, LPWSTR out,
                           int outSize);
W32_API int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR out,
                           int outSize);

// Test hook: the locale answering LOCALE_USER_DEFAULT and LOCALE_SYSTEM_DEFAULT ("en-US" by default; also
// "en-GB"). FALSE for a locale the stand-in does not know.
W32_API BOOL W32SetUserLocale(const char* name);

}  // extern "C"

// The C library's wide functions for UTF-16 text (the platform's own wchar_t versions stay untouched).
W32_API size_t wcslen(const WCHAR* text);
W32_API int wcscmp(const WCHAR* a, const WCHAR* b);
W32_API int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
W32_API WCHAR towlower(WCHAR c);
W32_API WCHAR towupper(WCHAR c);
