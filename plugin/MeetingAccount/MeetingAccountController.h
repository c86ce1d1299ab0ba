// The process-wide hub of the meeting account: it wraps the framework's meeting-account service for the account
// dialog, its states and the options page, receives the framework's answers through the meeting-service callback
// and hands them on; and it keeps the last verification error of every meeting site.
#pragma once

#include <windows.h>

#include <list>
#include <memory>
#include <string>

#include "QVSSOProxy.h"

struct IPluginRuntime;
class CMeetingAccountTab;
namespace rqf {
class SecureString;
}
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
    // At unload: the hidden sign-on window and any pending sign-on end with the module.
    void Uninitialize();

    // Wrappers of the meeting-account service; without a service they answer false, empty, 2 or 0 and do nothing.
    bool IsMeetingAccountServiceAvailable();
    int GetMeetingAccountCount();
    bool IsAccountReady();
    std::shared_ptr<RQFSolvane::MeetingAccount> GetMeetingAccount(int index);
    std::shared_ptr<RQFSolvane::MeetingAccount> GetDefaultMeetingAccount();
    void DeleteMeetingAccount(std::string site);
    void SetMeetingAccount(std::string site, std::string userName, std::shared_ptr<rqf::SecureString>& password);
    // By reference: the caller wipes its plain ticket, and no copy of it is made here.
    void SetSSOTicket(std::string site, std::string userName, const std::string& ticket, unsigned long timeToLive);
    // 0 not an SSO site, 1 SSO site, 2 not known yet.
    int IsSSOSite(std::string site);
    // Starts the service's check of the site; false when there is no service to ask.
    bool CheckSSOSite(std::string site);

    void ShowMeetNowOptions();
    // True when a ticket request went out to the sign-on library.
    bool SignInBySSO(std::u16string siteUrl);

    // The framework's answers.
    void OnSetMeetingAccount(bool success, std::string site, std::shared_ptr<RQFSolvane::MeetingAccount> account);
    void OnIsSSOSite(std::string site, int state);
    void OnDelMeetingAccount(std::string site);

    // The options page, made when missing.
    CMeetingAccountTab* GetAccountTab();

    IPluginRuntime* m_pRuntime = nullptr;
    CMeetingAccountTab* m_pMeetingAccountTab = nullptr;
    std::shared_ptr<RQFSolvane::MeetingAccountService> m_spMeetingAccountService;
    CQVSSOProxy m_ssoProxy;
    HWND m_hSSOWnd = nullptr;

private:
    CMeetingAccountController() = default;
    ~CMeetingAccountController() = default;
};

// The last verification error of each meeting site; sites are compared exactly, case included.
class CMeetingAccountFeedbackRecord {
public:
    static CMeetingAccountFeedbackRecord* GetInstance();

    void SetRecord(const std::u16string& site, int code);
    bool GetRecord(const std::u16string& site, int& code);
    // The site of the oldest entry; empty when there is none.
    std::u16string GetFirstSite();
    void RemoveRecord(const std::u16string& site);
    void Clear();
    size_t GetCount();

private:
    CMeetingAccountFeedbackRecord();
    ~CMeetingAccountFeedbackRecord();
    CMeetingAccountFeedbackRecord(const CMeetingAccountFeedbackRecord&) = delete;
    CMeetingAccountFeedbackRecord& operator=(const CMeetingAccountFeedbackRecord&) = delete;

    struct Entry {
        int m_nErrorCode;
        std::u16string m_strSite;
    };
    std::list<Entry> m_records;
    CRITICAL_SECTION m_lock;
};
