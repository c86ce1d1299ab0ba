/*
 * Asks the framework to start and stop the meetings feature set and passes the start report on to
 * the observers on the user-interface thread. SetCallback puts one clone of the master with the
 * session service and one with the account service. Uninitialize asks for the stop, while
 * RemoveCallbacks withdraws the clones, this object and the stop listener from the framework. A
 * null factory turns these calls into no-ops, and Initialize then returns false.
 */
#include "MeetingService.h"

#include "FeatureSetLifecycleListener.h"
#include "MeetingObserver.h"
#include "MeetingServiceCallback.h"
#include "SolvaneServices.h"
#include "UIThreadHandOver.h"

namespace {

std::shared_ptr<std::vector<unsigned int>> MeetingsFeatureSetIds() {
    return std::make_shared<std::vector<unsigned int>>(1, CMeetingService::kMeetingsFeatureSet);
}

}  // namespace

CMeetingService::CMeetingService(RQFSolvane::ServiceFactory* factory) : m_pServiceFactory(factory) {}

CMeetingService::~CMeetingService() = default;

void CMeetingService::AddObserver(IServiceObserver* observer) {
    std::lock_guard<std::mutex> lock(m_observersLock);
    m_observers.insert(observer);
}

// Waits while NotifyReady runs, so once this returns the observer is no longer called. The mutex
// is not recursive: OnServiceReady must not call this or AddObserver.
void CMeetingService::RemoveObserver(IServiceObserver* observer) {
    std::lock_guard<std::mutex> lock(m_observersLock);
    m_observers.erase(observer);
}

std::shared_ptr<RQFSolvane::FeatureSetManager> CMeetingService::GetFeatureSetManager() {
    auto system = getService<RQFSolvane::SystemService>(m_pServiceFactory);
    if (!system)
        return nullptr;
    return system->getFeatureSetManager();
}

bool CMeetingService::Initialize() {
    if (!m_pServiceFactory)
        return false;
    auto ids = MeetingsFeatureSetIds();
    auto manager = GetFeatureSetManager();
    if (!manager)
        return false;
    // Cleared before the start is asked for, or an early report would be dropped by NotifyReady.
    m_stopped = false;
    manager->startFeatureSets(shared_from_this(), ids);
    return true;
}

void CMeetingService::Uninitialize() {
    if (!m_pServiceFactory)
        return;
    // Set first, so a ready notice already on its way to the user-interface thread is dropped even
    // when no manager is found below.
    m_stopped = true;
    auto ids = MeetingsFeatureSetIds();
    // The stop's outcome goes to a listener of its own, not to this object.
    m_stopListener = std::make_shared<pluginutils::FeatureSetLifecycleListener>(
        std::string(), std::make_shared<std::vector<unsigned int>>(*ids));
    auto manager = GetFeatureSetManager();
    if (!manager)
        return;
    manager->stopFeatureSets(m_stopListener, ids);
}

void CMeetingService::SetCallback(CMeetingServiceCallback* master) {
    if (!m_pServiceFactory)
        return;
    if (!master) {
        UnregisterCallbacks();
        return;
    }
    // Each clone copies the master's observers now; ones added to the master later are not
    // reached. Pass null before another master, because only the clones held in these two members
    // can be unregistered.
    m_meetingCallback.reset(master->Clone());
    std::shared_ptr<CMeetingServiceCallback> accountClone(master->Clone());
    m_meetingAccountCallback = accountClone;
    auto meetingService = getService<RQFSolvane::MeetingService>(m_pServiceFactory);
    if (!meetingService)
        return;
    if (auto sessions = meetingService->getMeetingSessionService())
        sessions->addMeetingCallback(m_meetingCallback);
    if (auto accounts = meetingService->getMeetingAccountService())
        accounts->addMeetingAccountCallback(m_meetingAccountCallback);
}

// Needs a live shared owner for shared_from_this, so the destructor is too late for it.
void CMeetingService::RemoveCallbacks() {
    if (!m_pServiceFactory)
        return;
    UnregisterCallbacks();
    if (auto manager = GetFeatureSetManager()) {
        manager->removeFeatureSetLifecycleCallback(shared_from_this());
        if (m_stopListener)
            manager->removeFeatureSetLifecycleCallback(m_stopListener);
    }
    m_stopListener.reset();
}

// An empty pointer (after a sign-out) is handed to the removal as it is and changes nothing.
void CMeetingService::UnregisterCallbacks() {
    auto meetingService = getService<RQFSolvane::MeetingService>(m_pServiceFactory);
    if (meetingService) {
        if (auto sessions = meetingService->getMeetingSessionService())
            sessions->removeMeetingCallback(m_meetingCallback);
    }
    // Dropped even when the meeting service is not available, so this object keeps no clone
    // afterwards.
    m_meetingCallback.reset();
    if (meetingService) {
        if (auto accounts = meetingService->getMeetingAccountService())
            accounts->removeMeetingAccountCallback(m_meetingAccountCallback);
    }
    m_meetingAccountCallback.reset();
}

// Every start report counts as the meetings feature set; the ids are not inspected.
void CMeetingService::OnFeatureSetsStarted(std::shared_ptr<std::vector<unsigned int>> ids) {
    ids.reset();
    // Weak, so a waiting hand-over does not keep the service alive; the lock then holds it until
    // the observers have run.
    std::weak_ptr<CMeetingService> self = weak_from_this();
    CUIThreadHandOver::Run([self] {
        if (auto service = self.lock())
            service->NotifyReady();
    });
}

void CMeetingService::NotifyReady() {
    // Checked on the user-interface thread, because Uninitialize may have run since the report
    // came in.
    if (!m_pServiceFactory || m_stopped)
        return;
    // Held while the observers run, so an observer removed on another thread is not called afterwards.
    std::lock_guard<std::mutex> lock(m_observersLock);
    for (IServiceObserver* observer : m_observers)
        if (observer)
            observer->OnServiceReady();
}

// A failed start is not reported: the observers are simply never told that the service is ready.
void CMeetingService::OnFeatureSetsStartFailed(
    std::shared_ptr<std::vector<unsigned int>>, std::shared_ptr<std::vector<std::shared_ptr<RQFSolvane::ServiceEvent>>>) {}

void CMeetingService::OnFeatureSetsStopped(std::shared_ptr<std::vector<unsigned int>>) {}
