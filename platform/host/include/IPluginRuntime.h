// What the host gives a plug-in at initialisation: its runtime and a locator for named host objects.
#pragma once

#include <string>

#include <windows.h>

// Log levels: 0 failure, 1 warning, 2 information, 3 trace, 4 and 5 notes.
interface IPluginRuntime : public IUnknown {
    virtual bool IsLevelEnabled(int level) = 0;
    virtual void Log(int level, const char* sourceFile, LPCWSTR moduleFileName, int line, const char* function,
                     LPCWSTR text) = 0;
    virtual HRESULT RegisterDataFolder(LPCWSTR path, LPCWSTR name) = 0;
    virtual std::u16string GetLanguageName() = 0;
    // A new id on every call.
    virtual LONG GetPluginId() = 0;
    virtual std::u16string GetProductName() = 0;
    virtual HRESULT GetIconResource(LPCWSTR name, HMODULE* module, int* resourceId) = 0;
    virtual HRESULT AddUsageCount(LPCWSTR category, LPCWSTR feature, int count) = 0;
};

// Plain interface, no reference counting: objects are owned by the host.
interface IServiceLocator {
    virtual void* GetObject(BSTR name) = 0;

protected:
    ~IServiceLocator() = default;
};
