// Feature sets and the signed-in user's accounts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RQFSolvane/SolvaneCallback.h"
#include "RQFSolvane/SolvaneService.h"

namespace RQFSolvane {

class RQF_API FeatureSetLifecycleCallback : public SolvaneCallback {
public:
    std::string getName() override;
    virtual void OnFeatureSetsStarted(std::shared_ptr<std::vector<unsigned int>> ids) = 0;
    virtual void OnFeatureSetsStartFailed(std::shared_ptr<std::vector<unsigned int>> ids,
                                          std::shared_ptr<std::vector<std::shared_ptr<ServiceEvent>>> events) = 0;
    virtual void OnFeatureSetsStopped(std::shared_ptr<std::vector<unsigned int>> ids) = 0;
};

class RQF_API FeatureSetManager {
public:
    virtual ~FeatureSetManager();
    // The outcome is reported later, on a thread of the framework's choice.
    virtual void startFeatureSets(std::shared_ptr<FeatureSetLifecycleCallback> listener,
                                  std::shared_ptr<std::vector<unsigned int>> ids) = 0;
    virtual void stopFeatureSets(std::shared_ptr<FeatureSetLifecycleCallback> listener,
                                 std::shared_ptr<std::vector<unsigned int>> ids) = 0;
    // Forgets a listener of a start or stop whose outcome is still to come: once this returns, the framework
    // holds no reference to it and does not call it again.
    virtual void removeFeatureSetLifecycleCallback(std::shared_ptr<FeatureSetLifecycleCallback> listener) = 0;
};

class RQF_API Account {
public:
    virtual ~Account();
    virtual std::string getUserName() = 0;
};

class RQF_API SystemService : public SolvaneService {
public:
    RQF_SERVICE_TYPE_NAME(SystemService)
    virtual std::shared_ptr<FeatureSetManager> getFeatureSetManager() = 0;
    // Empty when the user has no account of that type.
    virtual std::shared_ptr<Account> getAccount(int type) = 0;
};

}  // namespace RQFSolvane
