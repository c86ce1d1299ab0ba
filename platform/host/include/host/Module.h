// A COM server module loaded by path, with its five exports.
#pragma once

#include <string>

#include "win32/com.h"
#include "host/HostApi.h"

namespace host {

class HOST_API Module {
public:
    Module() = default;
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // LoadLibraryW (which calls DllMain with process attach); false when the file does not load.
    bool load(const std::string& path);
    bool loaded() const { return m_handle != nullptr; }
    HMODULE handle() const { return m_handle; }
    const std::string& path() const { return m_path; }

    // Each answers E_UNEXPECTED when the module is not loaded or lacks the export.
    HRESULT getClassObject(REFCLSID clsid, REFIID iid, void** ppv) const;
    HRESULT canUnloadNow() const;
    HRESULT registerServer() const;
    HRESULT unregisterServer() const;

    // FreeLibrary (process detach when the last load goes).
    void free();

private:
    void* symbol(const char* name) const;

    HMODULE m_handle = nullptr;
    std::string m_path;
};

}  // namespace host
