/*
 * Loads a COM server library and calls its standard entry points by name. load() must succeed
 * first; after that each call looks its export up again through symbol(), and a missing library or
 * export ends in E_UNEXPECTED. The destructor asks canUnloadNow() before it unloads, while free()
 * unloads without asking.
 */
#include "host/Module.h"

#include <windows.h>

#include "utf.h"

namespace host {

namespace {
typedef HRESULT (*GetClassObjectFn)(REFCLSID, REFIID, void**);
typedef HRESULT (*NoArgumentFn)();
}  // namespace

// A module with live objects stays loaded: freeing it would leave their code unmapped.
Module::~Module() {
    if (m_handle && canUnloadNow() == S_OK)
        free();
}

bool Module::load(const std::string& path) {
    // A second load keeps the first library and reports success, even for a different path.
    if (m_handle)
        return true;
    std::u16string wide = win32::Utf8ToUtf16(path);
    m_handle = LoadLibraryW(wide.c_str());
    m_path = path;
    return m_handle != nullptr;
}

void* Module::symbol(const char* name) const {
    if (!m_handle)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(m_handle, name));
}

HRESULT Module::getClassObject(REFCLSID clsid, REFIID iid, void** ppv) const {
    auto fn = reinterpret_cast<GetClassObjectFn>(symbol("DllGetClassObject"));
    return fn ? fn(clsid, iid, ppv) : E_UNEXPECTED;
}

HRESULT Module::canUnloadNow() const {
    auto fn = reinterpret_cast<NoArgumentFn>(symbol("DllCanUnloadNow"));
    return fn ? fn() : E_UNEXPECTED;
}

HRESULT Module::registerServer() const {
    auto fn = reinterpret_cast<NoArgumentFn>(symbol("DllRegisterServer"));
    return fn ? fn() : E_UNEXPECTED;
}

HRESULT Module::unregisterServer() const {
    auto fn = reinterpret_cast<NoArgumentFn>(symbol("DllUnregisterServer"));
    return fn ? fn() : E_UNEXPECTED;
}

// Clearing the handle makes symbol() return null afterwards and lets load() run again.
void Module::free() {
    if (!m_handle)
        return;
    FreeLibrary(m_handle);
    m_handle = nullptr;
}

}  // namespace host
