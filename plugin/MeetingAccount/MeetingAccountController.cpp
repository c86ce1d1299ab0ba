#include "MeetingAccountController.h"

#include "BindingLog.h"
#include "StringHelper.h"

#define ACCOUNT_LOG(level, text) BindingLog((level), __FILE__, __LINE__, __PRETTY_FUNCTION__, std::string(text))

CMeetingAccountController* CMeetingAccountController::GetInstance() {
    static CMeetingAccountController* s_instance = nullptr;
    if (!s_instance)
        s_instance = new CMeetingAccountController();
    return s_instance;
}

void CMeetingAccountController::Initialize() { ACCOUNT_LOG(5, "Meeting Account Controller has be initialize."); }

void CMeetingAccountController::InitMeetingAccountService() {}

void CMeetingAccountController::loggedIn() {}

void CMeetingAccountController::loggedOut() {}

// The account dialog and the options page take these answers; until they exist the answer is only traced.
void CMeetingAccountController::OnSetMeetingAccount(bool success, std::string text,
                                                    std::shared_ptr<RQFSolvane::MeetingAccount> account) {
    ACCOUNT_LOG(3, "CMeetingAccountController::OnSetMeetingAccount success: " + std::to_string(success) +
                       " site: " + text + " account: " + (account ? "1" : "0"));
}

void CMeetingAccountController::OnIsSSOSite(std::string site, int state) {
    ACCOUNT_LOG(3, "CMeetingAccountController::OnIsSSOSite site: " + site + " state: " + std::to_string(state));
}

void CMeetingAccountController::OnDelMeetingAccount(std::string site) {
    ACCOUNT_LOG(3, "CMeetingAccountController::OnDelMeetingAccount site: " + site);
}

void CMeetingAccountController::SignInBySSO(std::u16string siteUrl) {
    ACCOUNT_LOG(3, "CMeetingAccountController::SignInBySSO site: " + WStringToString(siteUrl));
}
