#include "DesktopSharingController.h"

CDesktopSharingController* CDesktopSharingController::GetInstance() {
    static CDesktopSharingController* const s_instance = new CDesktopSharingController();
    return s_instance;
}

void CDesktopSharingController::Initialize(IPluginRuntime* runtime) { m_pRuntime = runtime; }

void CDesktopSharingController::Uninitialize() {}

void CDesktopSharingController::loggedIn() {}

void CDesktopSharingController::loggedOut() {}

void CDesktopSharingController::PopupWarningDialog(int) {}

void CDesktopSharingController::PopupWaitingDialog() {}

bool CDesktopSharingController::IsMeetingsEnabled() { return false; }

bool CDesktopSharingController::isPChatShareEnabled() { return true; }

void CDesktopSharingController::onToolbarCreated(LONG, KelvoSelectionContextPtr, BSTR) {}

void CDesktopSharingController::onToolbarDestroyed(LONG) {}

void CDesktopSharingController::onToolbarUpdated(LONG, BSTR, KelvoSelectionContextPtr, KelvoSelectionContextPtr) {}

void CDesktopSharingController::onToolbarCommandExecuted(LONG, KelvoSelectionContextPtr, GUID) {}

void CDesktopSharingController::Notify(bool) {}

// The screen-share events come with the controller's own work; they are accepted and left alone until then.
void CDesktopSharingController::onDSStarted(std::string) {}
void CDesktopSharingController::onDSDeclined(std::string) {}
void CDesktopSharingController::onDSAccepted(std::string) {}
void CDesktopSharingController::onDSEnded(std::string) {}
void CDesktopSharingController::onDSError(std::string, int) {}
void CDesktopSharingController::onDSInvitationReceived(std::string) {}
void CDesktopSharingController::onDSInvitationCanceled(std::string) {}
void CDesktopSharingController::onUserJoined() {}
void CDesktopSharingController::onUserTryLeave(int32_t) {}
void CDesktopSharingController::onUserLeft() {}
void CDesktopSharingController::onShowStartingDialog(bool) {}
void CDesktopSharingController::onRequestMinimizeWindow() {}
void CDesktopSharingController::onRequestRestoreWindow() {}
void CDesktopSharingController::onDSStatusChanged() {}
void CDesktopSharingController::onRemoteControlChanged() {}
void CDesktopSharingController::onSharingStopped(std::string) {}
void CDesktopSharingController::onCleanUp() {}
void CDesktopSharingController::onCleanSession(std::string) {}
void CDesktopSharingController::onShareFailed(std::string, int) {}
void CDesktopSharingController::onPreseceChange() {}
