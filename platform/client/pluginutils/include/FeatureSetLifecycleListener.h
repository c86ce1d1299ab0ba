// A ready-made feature-set listener for callers that do not need the outcome themselves (a stop, for instance).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RQFSolvane/SystemService.h"

#ifndef PLUGINUTILS_API
// A definition made before this header is included takes precedence.
#define PLUGINUTILS_API __attribute__((visibility("default")))
#endif

namespace pluginutils {

class PLUGINUTILS_API FeatureSetLifecycleListener : public RQFSolvane::FeatureSetLifecycleCallback {
public:
    FeatureSetLifecycleListener(const std::string& name, std::shared_ptr<std::vector<unsigned int>> ids);
    // The base destructor is virtual, so deleting through a FeatureSetLifecycleCallback pointer
    // runs this one.
    ~FeatureSetLifecycleListener() override;

    void OnFeatureSetsStarted(std::shared_ptr<std::vector<unsigned int>> ids) override;
    void OnFeatureSetsStartFailed(std::shared_ptr<std::vector<unsigned int>> ids,
                                  std::shared_ptr<std::vector<std::shared_ptr<RQFSolvane::ServiceEvent>>> events) override;
    void OnFeatureSetsStopped(std::shared_ptr<std::vector<unsigned int>> ids) override;

    // The reference points into the listener and must not be used after the listener is gone.
    const std::string& name() const { return m_name; }
    // Shares the list instead of copying it: a change made through the result shows here too, and
    // the list lives as long as someone holds it.
    std::shared_ptr<std::vector<unsigned int>> ids() const { return m_ids; }

private:
    std::string m_name;
    std::shared_ptr<std::vector<unsigned int>> m_ids;
};

}  // namespace pluginutils
