// The process-wide hub of the meeting account: it receives the framework's meeting-account answers through the
// meeting-service callback and hands them to the account dialog and the options page.
#pragma once

#include <memory>
#include <string>

struct IPluginRuntime;
class CMeetingAccountTab;
namespace RQFSolvane {
class MeetingAccount;
class MeetingAccountService;
}  // namespace RQFSolvane

class CMeetingAccountController {
public:
    static CMeetingAccountController* GetInstance();

    void Initialize();
    void InitMeetingAccountService();
    void loggedIn();
    void loggedOut();

    void OnSetMeetingAccount(bool success, std::string text, std::shared_ptr<RQFSolvane::MeetingAccount> account);
    void OnIsSSOSite(std::string site, int state);
    void OnDelMeetingAccount(std::string site);
    void SignInBySSO(std::u16string siteUrl);

    IPluginRuntime* m_pRuntime = nullptr;
    CMeetingAccountTab* m_pAccountTab = nullptr;

private:
    CMeetingAccountController() = default;
    ~CMeetingAccountController() = default;

    std::shared_ptr<RQFSolvane::MeetingAccountService> m_accountService;
};
