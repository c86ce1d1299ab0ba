// The states of the account dialog: choosing a listed account, editing its credentials, adding a site, and the
// variants of choosing and adding for DPL mode, where a site may sign on by single sign-on.
#pragma once

#include <string>

#include "MeetingAccountDlg.h"

class CMeetingSite;
class CUserDetails;
class CInfoPrompt;

// What every state reaches of its dialog.
class CAccountStatusBase : public CMeetingAccountDlg::IDialogStatus {
public:
    using IDialogStatus::IDialogStatus;

protected:
    CMeetingSite& Site() const { return *m_pDlg->m_pSiteGroup; }
    CUserDetails& User() const { return *m_pDlg->m_pUserGroup; }
    CInfoPrompt& Info() const { return *m_pDlg->m_pInfoGroup; }
    AccountDlgInfo& View() const { return m_pDlg->m_info; }
    void Notify() const { m_pDlg->NotifyObservers(); }
    // WM_CLOSE to the dialog while its window exists.
    void CloseDialog() const;
    // The site text without its scheme and trailing slashes.
    std::u16string NormalisedSite() const;
    // The sign-on request could not go out: the busy phase ends with an error.
    void SignOnNotStarted();
};

class CChoiceStatus : public CAccountStatusBase {
public:
    using CAccountStatusBase::CAccountStatusBase;

    void OnAttach() override;
    void OnBtnOK() override;
    void OnBtnEdit() override;
    void OnBtnDelete() override;
    void OnBtnCancel() override;
    void OnSiteContentChange(WORD code, WORD id, HWND control, BOOL& handled) override;
    void OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text, const std::string& site) override;
    void OnChar(UINT msg, WPARAM character, LPARAM keyData, BOOL& handled) override;
};

class CEditStatus : public CAccountStatusBase {
public:
    using CAccountStatusBase::CAccountStatusBase;

    void OnAttach() override;
    void OnBtnOK() override;
    void OnBtnCancel() override;
    void OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text, const std::string& site) override;
    void OnChar(UINT msg, WPARAM character, LPARAM keyData, BOOL& handled) override;
};

class CChoiceStatusDPL : public CChoiceStatus {
public:
    using CChoiceStatus::CChoiceStatus;

    void OnAttach() override;
    void OnBtnOK() override;
    void OnBtnEdit() override;
    void OnSiteContentChange(WORD code, WORD id, HWND control, BOOL& handled) override;
    void OnDelMeetingAccount(bool success, const std::string& site, int code, const std::string& text) override;
    void OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text, const std::string& site) override;
};

class CAddedStatus : public CAccountStatusBase {
public:
    using CAccountStatusBase::CAccountStatusBase;

    void OnAttach() override;
    void OnBtnOK() override;
    void OnBtnEdit() override;
    void OnBtnDelete() override;
    void OnBtnCancel() override;
    void OnSiteContentChange(WORD code, WORD id, HWND control, BOOL& handled) override;
    void OnSiteListSelectChange(WORD code, WORD id, HWND control, BOOL& handled) override;
    void OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text, const std::string& site) override;
};

class CAddedStatusDPL : public CAddedStatus {
public:
    using CAddedStatus::CAddedStatus;

    void OnAttach() override;
    void OnBtnOK() override;
    void OnBtnEdit() override;
    void OnSiteContentChange(WORD code, WORD id, HWND control, BOOL& handled) override;
    void OnSetMeetingAccount(int success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text, const std::string& site) override;
    void OnIsSSOSite(bool isSSO, const std::string& site) override;
    void OnButtonCheckSSO();

    // 1 while the typed site's SSO answer is not known and OK has to ask for it.
    int m_bCheckPending = 0;

private:
    // The site of the check that went out and has not been answered; empty when none is out.
    std::string m_strCheckedSite;
};
