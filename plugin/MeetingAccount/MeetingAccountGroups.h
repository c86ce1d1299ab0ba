// The account dialog's control groups (the site with its drop list, the user details, the error and busy prompt),
// the account entries it lists, the checks of what the user typed and the texts of the account error codes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "MeetingAccountDlg.h"

namespace rqf {
class SecureString;
}

// One account of the meeting-account service as the dialog lists it.
struct SiteItem {
    explicit SiteItem(std::shared_ptr<RQFSolvane::MeetingAccount> account);

    std::u16string GetSiteURL() const;
    std::u16string GetUserName() const;
    std::shared_ptr<rqf::SecureString> GetPassword() const;
    // The site URL begins with the text (an empty text matches every entry).
    bool IsSameSite(const std::u16string& site) const;
    // The display name begins with that ASCII letter, in either case.
    bool StartsWithLetter(int character) const;

    // The site URL up to its first ".".
    std::u16string m_strName;
    std::shared_ptr<RQFSolvane::MeetingAccount> m_spAccount;
    int m_bDefault = 0;
};

typedef std::vector<SiteItem> SiteItemList;

// The process-wide list the button manager reads.
SiteItemList& MeetingAccountList();
void SyncMeetingAccountList(SiteItemList& list);
const SiteItem* FindSiteItemBySite(const SiteItemList& list, const std::u16string& site);
const SiteItem* FindSiteItemByNameOrSite(const SiteItemList& list, const std::u16string& text);

// A string-table text of the module, exactly as it stands.
std::u16string LoadResString(UINT id);
// The text the user sees for a meeting-account error code; the server's own text for the codes that carry one.
std::u16string GetAccountErrorMessage(int code, const std::u16string& serverText);
std::u16string ExtractServerErrorText(const std::u16string& serverText);

class CMeetingSite : public CMeetingAccountDlg::IDialogGroup {
public:
    void Attach(CMeetingAccountDlg* dialog) override;
    void Detach() override;
    void Show(int show) override;
    void Enable(int enable) override;

    void MeetingAccountSynchron();
    void ClearSiteList();
    void SelectSiteInList();
    std::u16string GetSiteURL();
    void SetSiteURL(const std::u16string& site);
    static std::u16string GetSiteDisplayText(const std::u16string& text);
    void SelectSiteText();
    static std::u16string GetNewSiteEntry();
    int IsNewSiteEntry(const std::u16string& text);
    static int IsSpecifiedSite(const std::u16string& text);
    const SiteItem* FindSiteItem(const std::u16string& site) const;
    const SiteItem* FindSiteItemByNameOrSite(const std::u16string& text) const;
    const SiteItem* FindSiteItemByLetter(const std::u16string& shownSite, int character) const;
    void DeleteAccount(const std::u16string& site);
    void SetAccount(const std::u16string& site);
    void SetAccountWithCredentials(const std::u16string& site, const std::u16string& userName,
                                   std::shared_ptr<rqf::SecureString> password);
    void AddAccount(const std::u16string& site, const std::u16string& userName,
                    std::shared_ptr<rqf::SecureString> password);
    static bool CheckSiteName(std::u16string& site, std::u16string& message);
    static int CheckSiteURL(const std::u16string& site, std::u16string& message);
    static std::u16string StripScheme(const std::u16string& url);
    static void TrimTrailingSlashes(std::u16string& site);

    // The site edit's read-only state and its rectangle, for the states.
    void SetReadOnly(bool readOnly);
    RECT SiteEditRect() const;
    RECT DropListRect() const;
    int DropListCount();
    int DropListSelection();

    int m_bDropListOpen = 0;
    RECT m_rcSiteEdit{};
    QZ::TklWinHandle m_label;
    QZ::TklWinHandle m_siteEdit;
    QZ::TklWinHandle m_dropList;
    SiteItemList m_siteItems;
    std::u16string m_strSite;
};

class CUserDetails : public CMeetingAccountDlg::IDialogGroup {
public:
    void Attach(CMeetingAccountDlg* dialog) override;
    void Detach() override;
    void Show(int show) override;
    void Enable(int enable) override;

    std::u16string GetUserName();
    std::shared_ptr<rqf::SecureString> GetPassword();
    void ClearTexts();
    void FocusUserName();
    bool IsUserNameVisible();
    static bool CheckUserName(std::u16string& user, std::u16string& message);
    static bool CheckPassword(std::shared_ptr<rqf::SecureString>& password, std::u16string& message);

    QZ::TklWinHandle m_userName;
    QZ::TklWinHandle m_password;
    QZ::TklWinHandle m_frame;
};

class CInfoPrompt : public CMeetingAccountDlg::IDialogGroup {
public:
    void Attach(CMeetingAccountDlg* dialog) override;
    void Detach() override;
    void Show(int show) override;
    void Enable(int enable) override;

    void ShowParts(int showError, int showBusy);
    void StartBusy();
    void StopBusy();
    void SetErrorCode(int code);
    void SetErrorText(const std::u16string& text);

    // The three displays the states use.
    void BusyDisplay();
    void IdleDisplay();
    void ErrorDisplay(const std::u16string& message);

    QZ::TklWinHandle m_errorText;
    QZ::TklWinHandle m_animation;
    QZ::TklWinHandle m_waitText;
};
