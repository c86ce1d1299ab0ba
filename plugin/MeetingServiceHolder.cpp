/*
 * Looks the meeting service up on first need through the factory set beforehand, keeps it with its
 * two sub-services, and forwards meeting and desktop-share calls to them. The wrappers call
 * GetMeetingService first because that call fills the kept pointers. SetServiceFactory has to come
 * before any of this, and Release drops the factory too, so the wrappers then answer their
 * defaults until a factory is set again. Configuration and contact queries ask the factory
 * directly and keep nothing. Personal-room events travel the other way, from the framework through
 * the dispatch to the telemetry manager on the user-interface thread.
 */
#include "MeetingServiceHolder.h"

#include "MeetingTelemetryManager.h"
#include "SolvaneServices.h"
#include "UIThreadHandOver.h"
#include "kelvoutils/StringUtils.h"
#include "win32/clock.h"

// ---- personal-room dispatch ----

void TQRMeetingCallbackDispatch::onTQRMeetingStateChanged(int, std::shared_ptr<RQFSolvane::Meeting>) {}

void TQRMeetingCallbackDispatch::onTQRMeetingStarted(int result, std::shared_ptr<RQFSolvane::Meeting>) {
    // Only a result of 0 counts as a start; with another value no telemetry is begun.
    if (result != 0)
        return;
    // The lambda captures nothing and fetches the manager when it runs, so the dispatch need not
    // outlive the hand-over.
    CUIThreadHandOver::Run([] {
        CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
        telemetry->StartMeeting(false);
        telemetry->SetMeetingTypeTQR();
    });
}

void TQRMeetingCallbackDispatch::onTQRMeetingEnded(std::shared_ptr<RQFSolvane::Meeting>) {
    // The end is timed when the framework reports it, not when the user-interface thread gets to it.
    const DWORD endTick = GetTickCount();
    // The tick is captured by value because the local is gone once this callback returns.
    CUIThreadHandOver::Run([endTick] {
        CMeetingTelemetryManager* telemetry = CMeetingTelemetryManager::GetInstance();
        // Stored before the record is generated, so that the end time is already in place by then.
        telemetry->m_dwMeetingEndTick = endTick;
        telemetry->GenerateMeetingRecord();
    });
}

// ---- holder ----

CMeetingServiceHolder* CMeetingServiceHolder::GetInstance() {
    // Built on the first call, which C++ makes thread-safe, and destroyed at process exit.
    static CMeetingServiceHolder instance;
    return &instance;
}

// One dispatch serves the holder's whole life: the object registered with a service has to be the
// same one that Release later removes.
CMeetingServiceHolder::CMeetingServiceHolder() : m_spDispatch(std::make_shared<TQRMeetingCallbackDispatch>()) {}

CMeetingServiceHolder::~CMeetingServiceHolder() {
    // The sub-services go before the meeting service that handed them out.
    m_spMeetingSessionService.reset();
    m_spDesktopShareService.reset();
    m_spDispatch.reset();
    m_spMeetingService.reset();
}

// Another factory: what came from the old one is given back first.
void CMeetingServiceHolder::SetServiceFactory(RQFSolvane::ServiceFactory* factory) {
    // Release takes this lock again on the same thread, which is why the mutex is recursive; a
    // plain one would deadlock here.
    std::lock_guard<std::recursive_mutex> lock(m_lookupLock);
    if (factory != m_pServiceFactory)
        Release();
    // Has to follow Release, which sets the pointer to null. Setting the same factory again keeps
    // the service and its registration; setting null leaves the holder without a service.
    m_pServiceFactory = factory;
}

std::shared_ptr<RQFSolvane::MeetingService> CMeetingServiceHolder::GetMeetingService() {
    std::lock_guard<std::recursive_mutex> lock(m_lookupLock);
    // Without a factory, or when the lookup yields nothing, null is returned and nothing is kept,
    // so the next call tries again.
    if (!m_spMeetingService && m_pServiceFactory) {
        m_spMeetingService = getService<RQFSolvane::MeetingService>(m_pServiceFactory);
        if (m_spMeetingService) {
            if (!m_bDispatchRegistered) {
                m_spMeetingService->addTQRMeetingCallback(m_spDispatch);
                // Tells Release that there is a registration to take back.
                m_bDispatchRegistered = true;
            }
            // Fetched only in the call that finds the service. A sub-service that is null at this
            // point stays null until Release and a new lookup.
            m_spDesktopShareService = m_spMeetingService->getDesktopShareService();
            m_spMeetingSessionService = m_spMeetingService->getMeetingSessionService();
        }
    }
    return m_spMeetingService;
}

void CMeetingServiceHolder::Start() {
    // The lookup has already registered the dispatch when start() runs.
    if (auto service = GetMeetingService())
        service->start();
}

// Stopping keeps the pointers and the dispatch registration, so a later Start reaches the same
// service object; letting go is the job of Release.
void CMeetingServiceHolder::Stop() {
    if (auto service = GetMeetingService())
        service->stop();
}

void CMeetingServiceHolder::Release() {
    std::lock_guard<std::recursive_mutex> lock(m_lookupLock);
    // The dispatch is removed while the service pointer is still held; after the resets below
    // there would be nothing to call.
    if (m_spMeetingService && m_bDispatchRegistered) {
        m_spMeetingService->removeTQRMeetingCallback(m_spDispatch);
        m_bDispatchRegistered = false;
    }
    m_pServiceFactory = nullptr;
    m_spMeetingService.reset();
    m_spDesktopShareService.reset();
    m_spMeetingSessionService.reset();
}

bool CMeetingServiceHolder::IsMeetingServiceEnabled() {
    auto service = GetMeetingService();
    return service && service->isMeetingServiceEnabled();
}

bool CMeetingServiceHolder::IsMeetingServiceAvailable() { return IsMeetingServiceEnabled(); }

bool CMeetingServiceHolder::IsTQREnabled() {
    auto service = GetMeetingService();
    return service && service->isTQREnabled();
}

void CMeetingServiceHolder::RequestTQRMeetingInfo(const std::string& keys) {
    GetMeetingService();
    // The session service is tested after the lookup above, which may just have filled it. Empty
    // keys send no request.
    if (keys.empty() || !m_spMeetingSessionService || !IsTQREnabled())
        return;
    m_spMeetingSessionService->requestTQRMeetingInfo(keys);
}

// False has two meanings here: there is no session service, or the service itself says no. The
// same holds for the other bool wrappers.
bool CMeetingServiceHolder::CanStartMeeting() {
    GetMeetingService();
    return m_spMeetingSessionService && m_spMeetingSessionService->canStartMeeting();
}

bool CMeetingServiceHolder::CanJoinMeeting() {
    GetMeetingService();
    return m_spMeetingSessionService && m_spMeetingSessionService->canJoinMeeting();
}

int CMeetingServiceHolder::JoinMeeting(const std::string& eventId) {
    GetMeetingService();
    if (!m_spMeetingSessionService)
        return -1;
    return m_spMeetingSessionService->joinMeeting(eventId);
}

bool CMeetingServiceHolder::StartInstantMeeting(const std::string& text,
                                                std::shared_ptr<std::vector<std::string>> invitees) {
    GetMeetingService();
    // The invitee list is moved on only when a session service exists, since && stops before the
    // call otherwise.
    return m_spMeetingSessionService && m_spMeetingSessionService->startInstantMeeting(text, std::move(invitees));
}

bool CMeetingServiceHolder::ReInviteToMeeting(const std::string& buddy) {
    GetMeetingService();
    return m_spMeetingSessionService && m_spMeetingSessionService->reInviteToMeeting(buddy);
}

bool CMeetingServiceHolder::AcceptMeetingInvitation(const std::string& key) {
    GetMeetingService();
    return m_spMeetingSessionService && m_spMeetingSessionService->acceptMeetingInvitation(key);
}

bool CMeetingServiceHolder::DeclineMeetingInvitation(const std::string& key) {
    GetMeetingService();
    return m_spMeetingSessionService && m_spMeetingSessionService->declineMeetingInvitation(key);
}

// The caller shares ownership, so a pointer fetched earlier stays usable as an object even after
// Release.
std::shared_ptr<RQFSolvane::MeetingSessionService> CMeetingServiceHolder::GetMeetingSessionService() {
    GetMeetingService();
    return m_spMeetingSessionService;
}

int CMeetingServiceHolder::GetMeetingLastError() {
    GetMeetingService();
    // 0 is also the answer without a session service, so it does not prove that a service was
    // asked.
    return m_spMeetingSessionService ? m_spMeetingSessionService->getLastError() : 0;
}

void CMeetingServiceHolder::AddDSCallback(std::shared_ptr<RQFSolvane::DSCallback> callback) {
    GetMeetingService();
    // Without a desktop-share service the callback is dropped, not queued. Nothing here adds it
    // again after a factory change either; the caller has to.
    if (m_spDesktopShareService)
        m_spDesktopShareService->addDSCallback(std::move(callback));
}

void CMeetingServiceHolder::RemoveDSCallback(std::shared_ptr<RQFSolvane::DSCallback> callback) {
    GetMeetingService();
    if (m_spDesktopShareService)
        m_spDesktopShareService->removeDSCallback(std::move(callback));
}

bool CMeetingServiceHolder::IsDesktopShareEnabled(const std::string& participant) {
    GetMeetingService();
    return m_spDesktopShareService && m_spDesktopShareService->isDesktopShareEnabled(participant);
}

bool CMeetingServiceHolder::StartDesktopShare(const std::string& participant) {
    GetMeetingService();
    return m_spDesktopShareService && m_spDesktopShareService->startDesktopShare(participant);
}

bool CMeetingServiceHolder::AcceptDSInvitation(const std::string& key) {
    GetMeetingService();
    return m_spDesktopShareService && m_spDesktopShareService->acceptDSInvitation(key);
}

bool CMeetingServiceHolder::DeclineDSInvitation(const std::string& key) {
    GetMeetingService();
    return m_spDesktopShareService && m_spDesktopShareService->declineDSInvitation(key);
}

bool CMeetingServiceHolder::StopDesktopShare() {
    GetMeetingService();
    return m_spDesktopShareService && m_spDesktopShareService->stopDesktopShare();
}

void CMeetingServiceHolder::ReInviteToDesktopShare() {
    GetMeetingService();
    if (m_spDesktopShareService)
        m_spDesktopShareService->reInviteToDesktopShare();
}

void CMeetingServiceHolder::CancelDesktopShare() {
    GetMeetingService();
    if (m_spDesktopShareService)
        m_spDesktopShareService->cancelDesktopShare();
}

// The enforcing setting wins when it is "true" in any letter case. Otherwise the server type
// decides: only the one type named below, again in any case, gives false. With no factory or no
// configuration service the answer is false as well.
bool CMeetingServiceHolder::IsDplModeForMeetingService() {
    if (!m_pServiceFactory)
        return false;
    auto config = getService<RQFSolvane::ConfigService>(m_pServiceFactory);
    if (!config)
        return false;
    auto enforce = config->getConfig(u"IsEnforceDplModeForMeetingService");
    if (enforce && kelvoutils::caseInsensitiveStringEquals(enforce->getValue(), u"true"))
        return true;
    // A server type that is not configured at all counts like an empty one.
    auto serverType = config->getConfig(u"PresenceServerType");
    const std::u16string type = serverType ? serverType->getValue() : std::u16string();
    return !kelvoutils::caseInsensitiveStringEquals(type, u"Meravo");
}

RQFSolvane::ContactService* CMeetingServiceHolder::GetContactService() {
    return getService<RQFSolvane::ContactService>(m_pServiceFactory).get();
}

RQFSolvane::Contact* CMeetingServiceHolder::FindContactByUri(const std::string& address) {
    RQFSolvane::ContactService* contacts = GetContactService();
    return contacts ? contacts->FindOrCreateContactByUri(address).get() : nullptr;
}

// Walks from the contact over presence and details to the notifiers; a missing link ends the walk
// with null, so the caller has one result to check.
RQFSolvane::ChangeNotifier* CMeetingServiceHolder::GetContactChangeNotifier(const std::string& address) {
    RQFSolvane::Contact* contact = FindContactByUri(address);
    if (!contact)
        return nullptr;
    auto presence = contact->getPresence();
    if (!presence)
        return nullptr;
    auto details = presence->getDetails();
    if (!details)
        return nullptr;
    auto notifiers = details->getNotifiers();
    if (!notifiers)
        return nullptr;
    return notifiers->getChangeNotifier().get();
}
