// Bases of every callback and observer the plug-in registers with a framework service. Each reports a fixed
// name, built on every call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

class RQF_API SolvaneCallback {
public:
    virtual ~SolvaneCallback();
    virtual std::string getName();
};

class RQF_API SolvaneBusinessObjectObserver {
public:
    virtual ~SolvaneBusinessObjectObserver();
    virtual void OnBusinessObjectChanged(std::shared_ptr<SolvaneBusinessObject> object,
                                         std::shared_ptr<std::vector<std::string>> properties) = 0;
    virtual void OnBusinessObjectRemoved(std::shared_ptr<SolvaneBusinessObject> object) = 0;
    virtual std::string getName();
};

class RQF_API SolvaneServiceObserver : public virtual SolvaneBusinessObjectObserver {
public:
    virtual void OnServiceStateChanged(std::shared_ptr<SolvaneService> service) = 0;
    std::string getName() override;
};

}  // namespace RQFSolvane
