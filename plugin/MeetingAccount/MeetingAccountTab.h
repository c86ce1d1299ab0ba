// The "Meetings" page of the host's options window: the meeting account's summary, the way to the account dialog,
// the reminder pop-up setting and the link to the Meet Now options.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "KelvoHost.h"
#include "TklWindowImpl.h"

class CMeetingAccountController;
namespace RQFSolvane {
class MeetingAccount;
}

class CMeetingAccountTab : public QZ::CTklWindowImpl<CMeetingAccountTab, QZ::CTklWindow> {
public:
    explicit CMeetingAccountTab(CMeetingAccountController* owner);
    ~CMeetingAccountTab() override;
    CMeetingAccountTab(const CMeetingAccountTab&) = delete;
    CMeetingAccountTab& operator=(const CMeetingAccountTab&) = delete;

    bool ProcessWindowMessage(QZ::CTklWin* window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;

    void CreateTab(BSTR tabId, HWND parent, void* parentObject);
    void OnTabHidden(BSTR tabId);
    void AddTab();
    void InitTab(BSTR tabId);
    void ApplyChanges();
    void DestroyTab();

    // The meeting-account controller's calls.
    void EnableAccountButtons(int enable);
    void OnSetMeetingAccount(bool success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text);
    void UpdateAccountSummary();

    CMeetingAccountController* m_pOwner;
    BSTR m_bstrTabId;
    BSTR m_bstrCaption;
    IKelvoOptionsWindow* m_pOptionsWindow = nullptr;
    bool m_bAdded = false;
    bool m_bCreated = false;
    // Set when the page was filled or its check box clicked since the last OK or Apply.
    bool m_bDirty = false;
    int m_nSetupBtnWidth = 0;
    int m_nEditBtnWidth = 0;

private:
    bool IsMeetingServiceEnabled();
    bool IsOwnTab(BSTR tabId) const;
    bool EnsureOptionsWindow();
    void TakeControls();
    void ForgetControls();
    int SizeButton(QZ::TklWinHandle& button);
    void LayoutAccountSummary(bool hasAccount, const std::u16string& site, const std::u16string& userName,
                              bool withCredentials);
    void OnBtnSetupAccount();
    void OnMeetNowOptionsLink(WORD code);

    QZ::TklWinHandle m_intro;
    QZ::TklWinHandle m_passwordValue;
    QZ::TklWinHandle m_userNameValue;
    QZ::TklWinHandle m_siteValue;
    QZ::TklWinHandle m_siteLabel;
    QZ::TklWinHandle m_passwordLabel;
    QZ::TklWinHandle m_userNameLabel;
    QZ::TklWinHandle m_editButton;
    QZ::TklWinHandle m_setupButton;
    QZ::TklWinHandle m_meetNowHeading;
    QZ::TklWinHandle m_reminderHeading;
    QZ::TklWinHandle m_reminderCheck;
    QZ::CTklUrlButton m_meetNowLink;
};
