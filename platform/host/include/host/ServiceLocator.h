// The stand-in service locator: named host objects for the plug-in, "KelvoServiceFactory" among them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "IPluginRuntime.h"
#include "host/HostApi.h"

namespace host {

class HOST_API ServiceLocator final : public IServiceLocator {
public:
    void* GetObject(BSTR name) override;

    // null withdraws the name.
    void set(std::u16string name, void* object);
    const std::vector<std::u16string>& asked() const { return m_asked; }

private:
    std::map<std::u16string, void*> m_objects;
    std::vector<std::u16string> m_asked;
};

}  // namespace host
