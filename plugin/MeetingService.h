// The meetings feature set for the time the user is signed in: starts feature set 3000, registers clones of the
// master meeting callback with the meeting service's sub-services and tells its observers when the set is ready.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "RQFSolvane/MeetingService.h"
#include "RQFSolvane/SystemService.h"

namespace RQFSolvane {
class ServiceFactory;
}
class CMeetingServiceCallback;
class IServiceObserver;

class CMeetingService : public RQFSolvane::FeatureSetLifecycleCallback,
                        public std::enable_shared_from_this<CMeetingService> {
public:
    static constexpr unsigned int kMeetingsFeatureSet = 3000;

    // Must be owned by a shared pointer: Initialize hands one to the framework.
    explicit CMeetingService(RQFSolvane::ServiceFactory* factory);
    ~CMeetingService() override;

    void AddObserver(IServiceObserver* observer);
    void RemoveObserver(IServiceObserver* observer);
    // With the master: registers two separate clones; with null: unregisters and drops them.
    void SetCallback(CMeetingServiceCallback* master);
    // True when the start was asked for, not when the set has started.
    bool Initialize();
    void Uninitialize();
    // Unload, or a later sign-in replacing this one: the callbacks are unregistered, and the framework gives back
    // this object and the stop listener when their reports are still to come (their code is in the module).
    void RemoveCallbacks();

    void OnFeatureSetsStarted(std::shared_ptr<std::vector<unsigned int>> ids) override;
    void OnFeatureSetsStartFailed(std::shared_ptr<std::vector<unsigned int>> ids,
                                  std::shared_ptr<std::vector<std::shared_ptr<RQFSolvane::ServiceEvent>>> events) override;
    void OnFeatureSetsStopped(std::shared_ptr<std::vector<unsigned int>> ids) override;

private:
    std::shared_ptr<RQFSolvane::FeatureSetManager> GetFeatureSetManager();
    void UnregisterCallbacks();
    // On the user-interface thread.
    void NotifyReady();

    RQFSolvane::ServiceFactory* m_pServiceFactory;
    // Start reports arrive on a framework thread; the plug-in may remove an observer meanwhile.
    std::mutex m_observersLock;
    std::set<IServiceObserver*> m_observers;
    std::shared_ptr<RQFSolvane::MeetingCallback> m_meetingCallback;
    std::shared_ptr<RQFSolvane::MeetingAccountCallback> m_meetingAccountCallback;
    std::shared_ptr<RQFSolvane::FeatureSetLifecycleCallback> m_stopListener;
    // Set by Uninitialize: a start report that comes later belongs to a sign-in that is over.
    std::atomic<bool> m_stopped{false};
};
