// The class factory of the plug-in object.
#pragma once

#include <windows.h>

// Lives by its own reference count, which starts at 0: the first QueryInterface or AddRef takes
// hold, and the Release back to 0 deletes it.
class CPluginFactory : public IClassFactory {
public:
    CPluginFactory();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override;
    HRESULT LockServer(BOOL fLock) override;

    virtual ~CPluginFactory();

private:
    volatile LONG m_lRef;
};
