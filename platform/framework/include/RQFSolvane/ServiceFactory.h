// The framework's service factory: services by their exact type names ("class RQFSolvane::ConfigService", ...).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

class RQF_API ServiceFactory {
public:
    virtual ~ServiceFactory();

    // Empty when the factory holds no service of that name.
    virtual void getService(std::shared_ptr<SolvaneService>& out, const std::string& typeName);

    // Stand-in side: the test or the demo registers (or withdraws, with null) a service under its type name.
    void registerService(const std::string& typeName, std::shared_ptr<SolvaneService> service);

private:
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<SolvaneService>> m_services;
};

}  // namespace RQFSolvane
