#include "InstantMeetingController.h"

CInstantMeetingController* CInstantMeetingController::GetInstance() {
    static CInstantMeetingController* s_instance = nullptr;
    if (!s_instance)
        s_instance = new CInstantMeetingController();
    return s_instance;
}

void CInstantMeetingController::loggedIn() {}

void CInstantMeetingController::loggedOut() {}

bool CInstantMeetingController::isPChatMeetingEnabled() { return true; }

void CInstantMeetingController::onShowMeetingWaitDialog() {}

void CInstantMeetingController::onHideMeetingWaitDialog() {}

void CInstantMeetingController::onShowMeetingErrorDialog(int32_t) {}

void CInstantMeetingController::onMeetingStarted(const std::string&, const std::string&, bool) {}

void CInstantMeetingController::onMeetingError(const std::string&, int32_t) {}

void CInstantMeetingController::onMeetingEnded(const std::string&, const std::string&, bool) {}

void CInstantMeetingController::onMeetingInvitationReceived(const std::string&) {}

void CInstantMeetingController::onMeetingInvitationCanceled(const std::string&) {}

void CInstantMeetingController::onMeetingDeclined(const std::string&, const std::string&) {}
