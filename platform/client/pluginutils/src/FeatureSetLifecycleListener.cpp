/*
 * Implements a lifecycle listener that keeps a name and a shared list of ids, and answers the
 * started, start-failed and stopped reports with empty bodies.
 */
#include "FeatureSetLifecycleListener.h"

namespace pluginutils {

// The name is copied, but the id vector stays shared with whoever else holds the pointer.
FeatureSetLifecycleListener::FeatureSetLifecycleListener(const std::string& name,
                                                         std::shared_ptr<std::vector<unsigned int>> ids)
    : m_name(name), m_ids(std::move(ids)) {}

FeatureSetLifecycleListener::~FeatureSetLifecycleListener() = default;

// The listener only takes the reports; nobody waits on them.
void FeatureSetLifecycleListener::OnFeatureSetsStarted(std::shared_ptr<std::vector<unsigned int>>) {}

void FeatureSetLifecycleListener::OnFeatureSetsStartFailed(
    std::shared_ptr<std::vector<unsigned int>>, std::shared_ptr<std::vector<std::shared_ptr<RQFSolvane::ServiceEvent>>>) {}

void FeatureSetLifecycleListener::OnFeatureSetsStopped(std::shared_ptr<std::vector<unsigned int>>) {}

}  // namespace pluginutils
