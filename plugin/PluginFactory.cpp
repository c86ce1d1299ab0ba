/*
 * Creates CMeetingPlugin objects on request and takes part in g_lModuleObjectCount from
 * construction to destruction, so a factory still held counts as a living object of the module.
 */
#include "PluginFactory.h"

#include <new>

#include "MeetingPlugin.h"

CPluginFactory::CPluginFactory() : m_lRef(0) { InterlockedIncrement(&g_lModuleObjectCount); }

CPluginFactory::~CPluginFactory() { InterlockedDecrement(&g_lModuleObjectCount); }

HRESULT CPluginFactory::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CPluginFactory::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_lRef)); }

ULONG CPluginFactory::Release() {
    LONG count = InterlockedDecrement(&m_lRef);
    if (count == 0)
        delete this;
    // The local copy is returned because m_lRef is gone once the object has deleted itself.
    return static_cast<ULONG>(count);
}

HRESULT CPluginFactory::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    CMeetingPlugin* plugin = new (std::nothrow) CMeetingPlugin();
    if (!plugin)
        return E_OUTOFMEMORY;
    HRESULT hr = plugin->QueryInterface(riid, ppv);
    // Nobody holds a refused object, so it would stay counted and keep the module loaded.
    if (FAILED(hr))
        delete plugin;
    // On success the caller's pointer comes from the plug-in's own QueryInterface; the factory
    // keeps none.
    return hr;
}

// Changes no count: a caller that wants a lock is told E_NOTIMPL.
HRESULT CPluginFactory::LockServer(BOOL) { return E_NOTIMPL; }
