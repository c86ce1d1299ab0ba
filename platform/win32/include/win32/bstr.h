// BSTR: UTF-16 text behind a 32-bit byte-length prefix, NUL-terminated; a null BSTR counts as empty.
#pragma once

#include "win32/types.h"

#define VARCMP_LT 0
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3


extern "C" {
// Null on allocation failure. SysAllocString(nullptr) is null; SysAllocStringLen(nullptr, n) leaves n units
// uninitialised (zeroed here) and terminated.
W32_API BSTR SysAllocString(const OLECHAR* text);
W32_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
W32_API BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
W32_API INT SysReAllocString(BSTR* bstr, const OLECHAR* text);
W32_API INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length);
W32_API void SysFreeString(BSTR bstr);
W32_API UINT SysStringLen(BSTR bstr);
W32_API UINT SysStringByteLen(BSTR bstr);

// Compares the full lengths (embedded NULs included), by UTF-16 unit; null and empty are equal.
// flags NORM_IGNORECASE (1) compares by simple case mapping.
W32_API HRESULT VarBstrCmp(BSTR left, BSTR right, LCID locale, ULONG flags);
}
