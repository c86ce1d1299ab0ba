// Framework services by their type names ("class RQFSolvane::ConfigService", ...), cast with a run-time type test.
#pragma once

#include <memory>
#include <string>

#include "RQFSolvane/ServiceFactory.h"

// Empty without a factory, when the factory has no service of that name, or when what it has is not a T.
template <class T>
std::shared_ptr<T> getService(RQFSolvane::ServiceFactory* factory) {
    if (!factory)
        return nullptr;
    const std::string typeName = T::typeName();
    std::shared_ptr<RQFSolvane::SolvaneService> service;
    factory->getService(service, typeName);
    if (!service)
        return nullptr;
    return std::dynamic_pointer_cast<T>(service);
}
