#include "MeetingAccountController.h"

CMeetingAccountController* CMeetingAccountController::GetInstance() {
    static CMeetingAccountController* s_instance = nullptr;
    if (!s_instance)
        s_instance = new CMeetingAccountController();
    return s_instance;
}

void CMeetingAccountController::Initialize() {}

void CMeetingAccountController::InitMeetingAccountService() {}

void CMeetingAccountController::loggedIn() {}

void CMeetingAccountController::loggedOut() {}

void CMeetingAccountController::OnSetMeetingAccount(bool, std::string, std::shared_ptr<RQFSolvane::MeetingAccount>) {}

void CMeetingAccountController::OnIsSSOSite(std::string, int) {}

void CMeetingAccountController::OnDelMeetingAccount(std::string) {}

void CMeetingAccountController::SignInBySSO(std::u16string) {}
