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
