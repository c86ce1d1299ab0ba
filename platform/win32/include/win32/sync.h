// Interlocked operations, critical sections (recursive, process-local) and thread identity.
#pragma once

#include "win32/types.h"

// Provides Win32 atomics and locks. The Interlocked functions are inline wrappers over the
// compiler's atomic builtins, sequentially consistent, and need no setup. Critical sections,
// thread identity and Sleep are library calls instead. A CRITICAL_SECTION has to pass through an
// initialize call before its first enter, since that makes the lock behind Impl.
typedef struct _RTL_CRITICAL_SECTION {
    void* Impl;  // the lock, made by InitializeCriticalSection
    LONG RecursionCount;
    DWORD OwningThread;
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

// Returns the new value, as the decrement does: when a count drops from 1 to 0, just one caller
// sees 0 and can release the object.
inline LONG InterlockedIncrement(LONG volatile* target) { return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* target) { return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* target, LONG value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
// Returns the value from before the addition: with 5 in target, adding 3 stores 8 and returns 5.
inline LONG InterlockedExchangeAdd(LONG volatile* target, LONG value) {
    return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}
// Returns the initial value; stores exchange only when it equalled comparand.
inline LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
    // On a mismatch the builtin overwrites comparand with the value it found; on a match the two
    // are already equal. Either way comparand ends up holding the initial value.
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline LONGLONG InterlockedIncrement64(LONGLONG volatile* target) {
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline LONGLONG InterlockedDecrement64(LONGLONG volatile* target) {
    return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}
inline void* InterlockedExchangePointer(void* volatile* target, void* value) {
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline void* InterlockedCompareExchangePointer(void* volatile* target, void* exchange, void* comparand) {
    __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

extern "C" {
W32_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
W32_API BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
W32_API void EnterCriticalSection(LPCRITICAL_SECTION section);
W32_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
W32_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
W32_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

W32_API DWORD GetCurrentThreadId(void);
W32_API DWORD GetCurrentProcessId(void);
// Real time, whatever clock is installed.
W32_API void Sleep(DWORD milliseconds);
}
