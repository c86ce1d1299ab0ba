// The modal "Meetings host account" dialog: a shell around three control groups and the states that carry its
// behaviour. The states publish a small view record that the button manager turns into the four buttons.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "TklWindowImpl.h"

namespace RQFSolvane {
class MeetingAccount;
}

class CMeetingSite;
class CUserDetails;
class CInfoPrompt;

// What the current state works on, as the buttons read it.
struct AccountDlgInfo {
    std::u16string m_strSiteURL;
    int m_nBusy = 0;
    // 0 not a single-sign-on site, 1 it is, 2 not known.
    int m_nSSOState = 2;
    // 0 choice, 1 add, 2 add in DPL mode, 3 edit.
    int m_nMode = 0;
};

class IUIElementObserver {
public:
    virtual void Update(const AccountDlgInfo& info) = 0;
    virtual ~IUIElementObserver() = default;
};

// The Yes/No prompt every state carries (layout 31062).
class CMeetingPromptDlg : public QZ::CTklDialogImpl<CMeetingPromptDlg> {
public:
    CMeetingPromptDlg() = default;
    ~CMeetingPromptDlg() override;
    CMeetingPromptDlg(const CMeetingPromptDlg&) = delete;
    CMeetingPromptDlg& operator=(const CMeetingPromptDlg&) = delete;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    // Runs the prompt over owner; 1 only when Yes was pressed in this showing.
    int Show(HWND owner);
    // Ends a showing prompt as No.
    void End();
    void DestroyPromptWindow();
    bool IsShowing() const { return m_bShowing; }

    int m_nResult = 0;

private:
    void OnInitDialog();
    bool m_bShowing = false;
};

// Shows and enables OK, Edit, Delete and Cancel from the view record.
class CAccountDlgBtnMgr : public IUIElementObserver {
public:
    enum { kOK, kEdit, kDelete, kCancel, kCount };

    void Update(const AccountDlgInfo& info) override;
    void UpdateFromAccountList(const AccountDlgInfo& info);
    void ApplyButtonStates();
    void SetButtons(HWND ok, HWND edit, HWND del, HWND cancel);

    struct Button {
        HWND m_hWnd = nullptr;
        int m_bVisible = 0;
        int m_bEnabled = 0;
    };
    Button m_buttons[kCount];
};

class CMeetingAccountDlg : public QZ::CTklDialogImpl<CMeetingAccountDlg>, public QZ::IAsyncDialogHandler {
public:
    // A group of the dialog's controls.
    class IDialogGroup {
    public:
        virtual ~IDialogGroup() = default;
        virtual void Attach(CMeetingAccountDlg* dialog) = 0;
        virtual void Detach() = 0;
        virtual void Show(int show) = 0;
        virtual void Enable(int enable) = 0;
    };

    // One state of the dialog; the base does nothing.
    class IDialogStatus {
    public:
        explicit IDialogStatus(CMeetingAccountDlg* dialog) : m_pDlg(dialog) {}
        virtual ~IDialogStatus() = default;
        IDialogStatus(const IDialogStatus&) = delete;
        IDialogStatus& operator=(const IDialogStatus&) = delete;

        virtual void OnAttach() {}
        virtual void OnDetach() {}
        virtual void OnBtnOK() {}
        virtual void OnBtnEdit() {}
        virtual void OnBtnDelete() {}
        virtual void OnBtnCancel() {}
        virtual void OnSiteContentChange(WORD /*code*/, WORD /*id*/, HWND /*control*/, BOOL& /*handled*/) {}
        virtual void OnSiteListSelectChange(WORD /*code*/, WORD /*id*/, HWND /*control*/, BOOL& /*handled*/) {}
        virtual void OnDelMeetingAccount(bool /*success*/, const std::string& /*site*/, int /*code*/,
                                         const std::string& /*text*/) {}
        // site: the site the framework answered for (the account object may be missing).
        virtual void OnSetMeetingAccount(int /*success*/, std::shared_ptr<RQFSolvane::MeetingAccount> /*account*/,
                                         int /*code*/, const std::string& /*text*/, const std::string& /*site*/) {}
        virtual void OnChar(UINT /*msg*/, WPARAM /*character*/, LPARAM /*keyData*/, BOOL& handled) { handled = FALSE; }
        virtual void OnIsSSOSite(bool /*isSSO*/, const std::string& /*site*/) {}

        void SwitchToChoiceStatus();
        void SwitchToAddedStatus();
        void SwitchToEditStatus();
        int ShowPrompt();
        CMeetingPromptDlg& Prompt() { return m_prompt; }

    protected:
        CMeetingAccountDlg* m_pDlg;
        CMeetingPromptDlg m_prompt;
    };

    // Null until made; the plug-in's unload ends it with DestroyInstance and clears this.
    static CMeetingAccountDlg* s_pInstance;
    static CMeetingAccountDlg* GetInstance();
    // Destroys the windows of the dialog and its prompts; the object goes now, or when its modal loop returns if
    // the unload came from inside that loop.
    static void DestroyInstance();

    CMeetingAccountDlg();
    ~CMeetingAccountDlg() override;
    CMeetingAccountDlg(const CMeetingAccountDlg&) = delete;
    CMeetingAccountDlg& operator=(const CMeetingAccountDlg&) = delete;

    bool ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId) override;
    void OnAsyncEndDialog(int result) override;

    // 0 when the window already exists (it only gets the focus), else 1 after the dialog ran over parent.
    int DoModal(HWND parent);
    bool IsOpen() const { return m_hWnd && ::IsWindow(m_hWnd); }
    // Closes an open dialog as its Cancel button does.
    void CloseDialog();
    void OnCancel();

    // The meeting-account controller's calls.
    void loggedIn();
    void RefreshAccountList();
    void OnSetMeetingAccount(bool success, std::shared_ptr<RQFSolvane::MeetingAccount> account, int code,
                             const std::string& text, const std::string& site);
    // False while the dialog has no current state; the controller then drops SSO answers.
    bool HasCurrentStatus() const { return m_pCurStatus != nullptr; }
    void OnIsSSOSite(bool isSSO, const std::string& site);

    void NotifyObservers();
    // The state switching rule: nothing when it is current already; else the old state's OnDetach, then the
    // target's OnAttach.
    void SwitchTo(IDialogStatus* target);

    CMeetingSite* m_pSiteGroup;
    CUserDetails* m_pUserGroup;
    CInfoPrompt* m_pInfoGroup;
    IDialogStatus* m_pChoiceStatus = nullptr;
    IDialogStatus* m_pEditStatus = nullptr;
    IDialogStatus* m_pAddedStatus = nullptr;
    IDialogStatus* m_pCurStatus = nullptr;
    IDialogStatus* m_pPreStatus = nullptr;
    CAccountDlgBtnMgr* m_pBtnMgr;
    std::vector<IUIElementObserver*> m_observers;
    AccountDlgInfo m_info;

private:
    // States replaced at a sign-in while their prompt's loop was still running; deleted once it has returned.
    std::vector<IDialogStatus*> m_retired;
    void Retire(IDialogStatus* status);
    // While DoModal's loop runs; an unload meanwhile leaves the deletion to DoModal.
    bool m_bInModalLoop = false;
    bool m_bDeleteAfterLoop = false;
    void InitDialog();
    void UninitDialog();
    bool DispatchCommand(WORD id, WORD code, HWND control, LRESULT& result);
};
