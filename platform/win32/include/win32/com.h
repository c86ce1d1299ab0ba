// COM core: IUnknown, IClassFactory and the module export reasons.
#pragma once

#include "win32/types.h"

extern "C" {
// Declares the COM contract for object creation and lifetime: IClassFactory creates objects,
// IUnknown finds their interfaces and counts references.
W32_API extern const IID IID_IUnknown;       // {00000000-0000-0000-C000-000000000046}
W32_API extern const IID IID_IClassFactory;  // {00000001-0000-0000-C000-000000000046}
}

// Has no virtual destructor, so callers give up a reference with Release, never delete.
interface IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
};
typedef IUnknown* LPUNKNOWN;

interface IClassFactory : public IUnknown {
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;
};

// Reason codes handed to DllMain; process detach is 0.
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
