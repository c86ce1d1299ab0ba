#include "InstantMeetingController.h"

#include "BindingLog.h"
#include "KelvoHostObjects.h"

// The dialogs, toolbar buttons and telemetry these events drive come with the controller itself; until then each
// event is traced.
#define INSTANT_LOG(text) BindingLog(3, __FILE__, __LINE__, __PRETTY_FUNCTION__, std::string(text))

CInstantMeetingController* CInstantMeetingController::GetInstance() {
    static CInstantMeetingController* const s_instance = new CInstantMeetingController();  // thread-safe once
    return s_instance;
}

void CInstantMeetingController::loggedIn() {}

// The toolbar map, the wait dialog and the conversation observer come with the controller; the toolbar
// reference taken at initialisation is given back here.
void CInstantMeetingController::loggedOut() {
    if (m_pToolbar)
        m_pToolbar->Release();
    m_pToolbar = nullptr;
}

bool CInstantMeetingController::isPChatMeetingEnabled() { return true; }

void CInstantMeetingController::onToolbarCreated(LONG, KelvoSelectionContextPtr, BSTR) {}

void CInstantMeetingController::onToolbarDestroyed(LONG) {}

void CInstantMeetingController::onToolbarUpdated(LONG, BSTR, KelvoSelectionContextPtr, KelvoSelectionContextPtr) {}

void CInstantMeetingController::onToolbarCommandExecuted(LONG, KelvoSelectionContextPtr, GUID) {}

void CInstantMeetingController::Notify(bool) {}

void CInstantMeetingController::onShowMeetingWaitDialog() {
    INSTANT_LOG("CInstantMeetingController::onShowMeetingWaitDialog");
}

void CInstantMeetingController::onHideMeetingWaitDialog() {
    INSTANT_LOG("CInstantMeetingController::onHideMeetingWaitDialog");
}

void CInstantMeetingController::onShowMeetingErrorDialog(int32_t value) {
    INSTANT_LOG("CInstantMeetingController::onShowMeetingErrorDialog " + std::to_string(value));
}

void CInstantMeetingController::onMeetingStarted(const std::string& meetingKey, const std::string& sessionName,
                                                 bool isHost) {
    INSTANT_LOG("CInstantMeetingController::onMeetingStarted " + meetingKey + " " + sessionName + " " +
                std::to_string(isHost));
}

void CInstantMeetingController::onMeetingError(const std::string& sessionName, int32_t code) {
    INSTANT_LOG("CInstantMeetingController::onMeetingError " + sessionName + " " + std::to_string(code));
}

void CInstantMeetingController::onMeetingEnded(const std::string& meetingKey, const std::string& sessionName,
                                               bool flag) {
    INSTANT_LOG("CInstantMeetingController::onMeetingEnded " + meetingKey + " " + sessionName + " " +
                std::to_string(flag));
}

void CInstantMeetingController::onMeetingInvitationReceived(const std::string& sessionName) {
    INSTANT_LOG("CInstantMeetingController::onMeetingInvitationReceived " + sessionName);
}

void CInstantMeetingController::onMeetingInvitationCanceled(const std::string& sessionName) {
    INSTANT_LOG("CInstantMeetingController::onMeetingInvitationCanceled " + sessionName);
}

void CInstantMeetingController::onMeetingDeclined(const std::string& sessionName, const std::string& buddy) {
    INSTANT_LOG("CInstantMeetingController::onMeetingDeclined " + sessionName + " " + buddy);
}
