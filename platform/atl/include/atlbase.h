// Base of the window-class library: the module object and smart COM holders.
#pragma once

#include <windows.h>

#include <memory>
#include <utility>

#include "atlcomcli.h"

namespace ATL {

struct _ATL_OBJMAP_ENTRY;  // object maps are never used; Init takes null

// Module object: remembers the instance handle it was initialised with.
class CComModule {
public:
    HRESULT Init(_ATL_OBJMAP_ENTRY* /*objectMap*/, HINSTANCE instance, const GUID* /*libId*/ = nullptr) {
        m_hInst = instance;
        m_hInstResource = instance;
        m_bInitialized = true;
        return S_OK;
    }
    void Term() {
        m_bInitialized = false;
    }
    HINSTANCE GetModuleInstance() const { return m_hInst; }
    HINSTANCE GetResourceInstance() const { return m_hInstResource; }
    bool IsInitialized() const { return m_bInitialized; }

    HINSTANCE m_hInst = nullptr;
    HINSTANCE m_hInstResource = nullptr;

private:
    bool m_bInitialized = false;
};

// Holds one reference to a COM object.
template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* p) : p(p) {  // NOLINT: implicit, callers assign raw pointers
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& other) : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(other.p) { other.p = nullptr; }
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* other) {
        if (other) other->AddRef();
        T* old = p;
        p = other;
        if (old) old->Release();
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept {
        if (this != std::addressof(other)) {
            Release();
            p = other.p;
            other.p = nullptr;
        }
        return *this;
    }

    void Release() {
        T* old = p;
        p = nullptr;
        if (old) old->Release();
    }
    // Takes over a reference without adding one.
    void Attach(T* other) {
        Release();
        p = other;
    }
    T* Detach() { return std::exchange(p, nullptr); }

    operator T*() const { return p; }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
    T** operator&() { return &p; }
    bool operator!() const { return p == nullptr; }
    bool operator==(const T* other) const { return p == other; }
    bool operator==(std::nullptr_t) const { return p == nullptr; }

    template <class Q>
    HRESULT QueryInterface(Q** out, REFIID iid) const {
        if (!p) return E_POINTER;
        return p->QueryInterface(iid, reinterpret_cast<void**>(out));
    }

    T* p = nullptr;
};

}  // namespace ATL

#ifndef _ATL_NO_AUTOMATIC_NAMESPACE
using namespace ATL;
#endif
