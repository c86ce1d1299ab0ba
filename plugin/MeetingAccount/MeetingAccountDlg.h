// The modal meeting-account dialog: one process-wide instance, made by whoever needs it first.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "TklWindowImpl.h"

namespace RQFSolvane {
class MeetingAccount;
}

class CMeetingAccountDlg : public QZ::CTklDialogImpl<CMeetingAccountDlg> {
public:
    // Null until made; the plug-in's unload deletes it and clears this.
    static CMeetingAccountDlg* s_pInstance;
    static CMeetingAccountDlg* GetInstance();

    CMeetingAccountDlg();
    ~CMeetingAccountDlg() override;
    CMeetingAccountDlg(const CMeetingAccountDlg&) = delete;
    CMeetingAccountDlg& operator=(const CMeetingAccountDlg&) = delete;

    // 0 when the window already exists (it only gets the focus), else 1 after the dialog ran over parent.
    int DoModal(HWND parent);
    // Ends the dialog when its window is open.
    void CloseDialog();
    // The user signed in: the dialog's states start again from the account choice.
    void OnLoggedIn();

    // The meeting-account controller's calls; the states that act on them come with the dialog's pages.
    void loggedIn();
    void RefreshAccountList();
    void OnSetMeetingAccount(bool success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text);
    // False while the dialog has no current state; the controller then drops SSO answers.
    bool HasCurrentStatus() const;
    void OnIsSSOSite(bool isSSO, const std::string& site);
};
