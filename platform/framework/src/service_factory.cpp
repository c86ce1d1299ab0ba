/*
 * Keeps a mutex-guarded map from type name to shared service: lookup hands out a shared pointer or
 * null, and registering null removes the entry.
 */
#include "RQFSolvane/ServiceFactory.h"

namespace RQFSolvane {

SolvaneService::~SolvaneService() = default;
ServiceFactory::~ServiceFactory() = default;

void ServiceFactory::getService(std::shared_ptr<SolvaneService>& out, const std::string& typeName) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_services.find(typeName);
    out = it == m_services.end() ? nullptr : it->second;
}

void ServiceFactory::registerService(const std::string& typeName, std::shared_ptr<SolvaneService> service) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Erasing an absent name does nothing, so withdrawing a service twice is harmless.
    if (service)
        m_services[typeName] = std::move(service);
    else
        m_services.erase(typeName);
}

}  // namespace RQFSolvane
