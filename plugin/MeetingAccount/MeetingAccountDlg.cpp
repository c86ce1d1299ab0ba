/*
 * Runs the account dialog as a window whose behaviour lies in one current state: choice, edit or
 * added. DoModal creates the window and runs its loop, InitDialog attaches the control groups and
 * enters the choice state, and input and service answers then go to whichever state is current.
 * States change through SwitchTo, and NotifyObservers hands the shared m_info to the button
 * manager. loggedIn must have run before the dialog is of use, since it makes the choice and added
 * states. Prompts run nested loops, so states and the dialog itself are deleted only when no such
 * loop still needs them.
 */
#include "MeetingAccountDlg.h"

#include <algorithm>

#include "IPluginRuntime.h"
#include "IconsUtils.h"
#include "MeetingAccountController.h"
#include "MeetingAccountGroups.h"
#include "MeetingAccountStatus.h"
#include "MeetingServiceHolder.h"
#include "PluginLog.h"
#include "RQFSolvane/MeetingService.h"

extern HINSTANCE g_hInstance;

namespace {
constexpr int kDialogLayout = 31014;
constexpr int kPromptLayout = 31062;

// The four button ids also select the slots of the button manager's m_buttons.
constexpr WORD kOK = 31034;
constexpr WORD kEdit = 31035;
constexpr WORD kDelete = 31036;
constexpr WORD kCancel = 31037;
constexpr WORD kSiteEdit = 31033;
constexpr WORD kDropList = 31041;
constexpr WORD kYes = 31068;
constexpr WORD kNo = 31069;

// A missing dialog or control gives a null handle, which ApplyButtonStates later skips.
HWND ControlWindow(QZ::CTklWin* dialog, int id) {
    QZ::CTklWin* control = dialog ? dialog->GetDlgItem(id) : nullptr;
    return control ? control->GetHWND() : nullptr;
}

IPluginRuntime* Runtime() { return CMeetingAccountController::GetInstance()->m_pRuntime; }

// The host's "MainIcon" as the window's big and small icon; neither is set unless both load.
void SetMainIcons(HWND hwnd) {
    IPluginRuntime* runtime = Runtime();
    HMODULE module = nullptr;
    int resourceId = 0;
    // Without a runtime, or when it has no such icon, the window keeps the icons it has.
    if (!runtime || FAILED(runtime->GetIconResource(u"MainIcon", &module, &resourceId)))
        return;
    HICON big = pluginresources::IconsUtils::GetResourceIcon(module, resourceId, 1);
    HICON small = pluginresources::IconsUtils::GetResourceIcon(module, resourceId, 0);
    if (!big || !small)
        return;
    ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}
}  // namespace

// ---- prompt ----

CMeetingPromptDlg::~CMeetingPromptDlg() {
    // The window was created with this object as its message handler, so it must not go on running
    // once the object is gone.
    if (m_hWnd && ::IsWindow(m_hWnd))
        QZ::CTklWindowHelper::EndDialog(m_hWnd, kPromptLayout);
}

int CMeetingPromptDlg::Show(HWND owner) {
    // Clears the answer of an earlier showing; otherwise an old Yes would count again when this
    // prompt is just closed.
    m_nResult = 0;
    HWND created = nullptr;
    QZ::CTklWindowHelper::CreateDlg(&m_tklWin, &created, nullptr, this, g_hInstance, kPromptLayout, owner, 0, 0);
    if (!created)
        return 0;
    m_hWnd = created;
    // m_bShowing is true only while the nested loop runs. The lines after the loop still use
    // members, so the object has to outlive it; Retire sees to that when a sign-in replaces the
    // owning state.
    m_bShowing = true;
    QZ::CTklWindowHelper::DoDialogBox(created, owner, 1);
    m_bShowing = false;
    return m_nResult == 1 ? 1 : 0;
}

// Ends the loop without touching m_nResult, so a prompt ended from outside answers 0 unless Yes
// was already pressed.
void CMeetingPromptDlg::End() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        QZ::CTklWindowHelper::EndDialog(m_hWnd, kPromptLayout);
}

void CMeetingPromptDlg::DestroyPromptWindow() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

bool CMeetingPromptDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                             DWORD mapId) {
    switch (msg) {
        case WM_INITDIALOG:
            if (!m_hWnd)
                m_hWnd = window;
            OnInitDialog();
            result = 0;
            return true;
        case WM_CLOSE:
            // m_nResult is still 0 here, so closing the window counts as No.
            QZ::CTklWindowHelper::EndDialog(m_hWnd, kPromptLayout);
            result = 0;
            return true;
        case WM_COMMAND:
            if (LOWORD(wParam) == kYes || LOWORD(wParam) == kNo) {
                // The answer is stored before the loop is ended, because Show reads m_nResult
                // afterwards and not the value given to EndDialog.
                m_nResult = LOWORD(wParam) == kYes ? 1 : 0;
                QZ::CTklWindowHelper::EndDialog(m_hWnd, LOWORD(wParam));
                result = 0;
                return true;
            }
            break;
        default:
            break;
    }
    return CTklDialogImpl<CMeetingPromptDlg>::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

void CMeetingPromptDlg::OnInitDialog() {
    if (IPluginRuntime* runtime = Runtime())
        SetWindowText(runtime->GetProductName().c_str());
    SetMainIcons(m_hWnd);
    CenterWindow();
}

// ---- buttons ----

void CAccountDlgBtnMgr::SetButtons(HWND ok, HWND edit, HWND del, HWND cancel) {
    m_buttons[kOK].m_hWnd = ok;
    m_buttons[kEdit].m_hWnd = edit;
    m_buttons[kDelete].m_hWnd = del;
    m_buttons[kCancel].m_hWnd = cancel;
}

void CAccountDlgBtnMgr::Update(const AccountDlgInfo& info) {
    // Busy outranks the mode: every button, Cancel included, is disabled, while visibility stays
    // as the last update left it, so no button appears or vanishes during a request.
    if (info.m_nBusy == 1) {
        for (Button& button : m_buttons)
            button.m_bEnabled = 0;
    } else if (info.m_nMode == 3) {
        for (Button& button : m_buttons)
            button.m_bEnabled = 1;
        // In mode 3 just OK and Cancel remain in view, whatever the account list holds for the
        // site.
        m_buttons[kOK].m_bVisible = 1;
        m_buttons[kCancel].m_bVisible = 1;
        m_buttons[kEdit].m_bVisible = 0;
        m_buttons[kDelete].m_bVisible = 0;
    } else {
        UpdateFromAccountList(info);
    }
    ApplyButtonStates();
}

void CAccountDlgBtnMgr::UpdateFromAccountList(const AccountDlgInfo& info) {
    for (Button& button : m_buttons) {
        button.m_bVisible = 1;
        button.m_bEnabled = 1;
    }
    const SiteItemList& list = MeetingAccountList();
    // An exact match on the site is preferred; the wider search by name or site is only the
    // fallback.
    const SiteItem* item = FindSiteItemBySite(list, info.m_strSiteURL);
    if (!item)
        item = FindSiteItemByNameOrSite(list, info.m_strSiteURL);
    Button& edit = m_buttons[kEdit];
    Button& del = m_buttons[kDelete];
    if (!item || !item->m_spAccount) {
        // No account stands behind the text, so there is nothing to edit or delete. The handle is
        // carried over because ApplyButtonStates still needs it to hide the button; OK and Cancel
        // stay usable.
        edit = Button{edit.m_hWnd, 0, 0};
        del = Button{del.m_hWnd, 0, 0};
        return;
    }
    RQFSolvane::MeetingAccount& account = *item->m_spAccount;
    // An account the user cannot delete offers no Delete at all.
    const int deletable = account.isDeletable() ? 1 : 0;
    del.m_bVisible = deletable;
    del.m_bEnabled = deletable;
    // Tested before the credentials, so with SSO state 1 Edit stays disabled even if the account
    // has some.
    if (info.m_nSSOState == 1) {
        edit.m_bVisible = 1;
        edit.m_bEnabled = 0;
    } else if (account.hasCredentials()) {
        edit.m_bVisible = 1;
        edit.m_bEnabled = 1;
    } else {
        // Without credentials Edit is at most a disabled button beside Delete: a deletable account
        // shows both with only Delete enabled, and one that is not deletable shows neither.
        edit.m_bVisible = deletable;
        edit.m_bEnabled = 0;
    }
}

void CAccountDlgBtnMgr::ApplyButtonStates() {
    for (const Button& button : m_buttons) {
        if (!button.m_hWnd || !::IsWindow(button.m_hWnd))
            continue;
        ::ShowWindow(button.m_hWnd, button.m_bVisible > 0 ? SW_SHOW : SW_HIDE);
        ::EnableWindow(button.m_hWnd, button.m_bEnabled);
    }
}

// ---- states' shared operations ----

void CMeetingAccountDlg::IDialogStatus::SwitchToChoiceStatus() { m_pDlg->SwitchTo(m_pDlg->m_pChoiceStatus); }
// These helpers read the dialog's pointer at call time, since loggedIn replaces the choice and
// added states. When one returns, the calling state has normally been detached and the next one
// attached.
void CMeetingAccountDlg::IDialogStatus::SwitchToAddedStatus() { m_pDlg->SwitchTo(m_pDlg->m_pAddedStatus); }
void CMeetingAccountDlg::IDialogStatus::SwitchToEditStatus() { m_pDlg->SwitchTo(m_pDlg->m_pEditStatus); }

// Only a Yes in this showing counts; closing the prompt any other way is No, and so is a dialog that closed or
// left this state while the prompt was up.
int CMeetingAccountDlg::IDialogStatus::ShowPrompt() {
    // While the prompt's loop runs, the dialog can close or a sign-in can replace this state.
    // Retire keeps the state alive and m_bDeleteAfterLoop the dialog, so both can still be read on
    // the next line.
    const int answer = m_prompt.Show(m_pDlg->m_hWnd);
    return answer == 1 && m_pDlg->IsOpen() && m_pDlg->m_pCurStatus == this ? 1 : 0;
}

// ---- dialog ----

CMeetingAccountDlg* CMeetingAccountDlg::s_pInstance = nullptr;

CMeetingAccountDlg* CMeetingAccountDlg::GetInstance() {
    // After DestroyInstance the next call makes a new dialog, which has no choice or added state
    // until loggedIn runs. Code that must not create one tests s_pInstance instead.
    if (!s_pInstance)
        s_pInstance = new CMeetingAccountDlg();
    return s_pInstance;
}

CMeetingAccountDlg::CMeetingAccountDlg()
    : m_pSiteGroup(new CMeetingSite()),
      m_pUserGroup(new CUserDetails()),
      m_pInfoGroup(new CInfoPrompt()),
      m_pBtnMgr(new CAccountDlgBtnMgr()) {
    // The edit state is the same class in both service modes, so it is made once here; the other
    // two depend on the mode and are left to loggedIn.
    m_pEditStatus = new CEditStatus(this);
}

CMeetingAccountDlg::~CMeetingAccountDlg() {
    // Must precede the deletes, because UninitDialog still calls into the groups, the button
    // manager and the states.
    if (IsOpen()) {
        UninitDialog();
        QZ::CTklWindowHelper::EndDialog(m_hWnd, kDialogLayout);
    }
    delete m_pSiteGroup;
    delete m_pUserGroup;
    delete m_pInfoGroup;
    delete m_pBtnMgr;
    delete m_pChoiceStatus;
    delete m_pEditStatus;
    delete m_pAddedStatus;
    for (IDialogStatus* status : m_retired)
        delete status;
}

void CMeetingAccountDlg::Retire(IDialogStatus* status) {
    if (!status)
        return;
    // A state whose prompt is up still has Show and ShowPrompt on the call stack, so it is parked.
    // The next loggedIn deletes it if the prompt has ended by then, otherwise a later one or the
    // destructor does.
    if (status->Prompt().IsShowing())
        m_retired.push_back(status);
    else
        delete status;
}

int CMeetingAccountDlg::DoModal(HWND parent) {
    // The dialog is opened once at a time: a second call just brings the focus back and answers 0.
    // All other ways out return 1, a missing layout included.
    if (IsOpen()) {
        ::SetFocus(m_hWnd);
        return 0;
    }
    HWND created = nullptr;
    QZ::CTklWindowHelper::CreateDlg(&m_tklWin, &created, nullptr, this, g_hInstance, kDialogLayout, parent, 0, 0);
    if (!created) {
        PLUGIN_LOG(1, std::string("CMeetingAccountDlg::DoModal, the dialog layout is missing"));
        return 1;
    }
    m_hWnd = created;
    QZ::CTklWindowHelper::SetAsyncDialogHandler(created, this);
    // Tells DestroyInstance that this call is still on the stack and will write to the object
    // after the loop, so deletion has to wait. Nothing below the delete may use a member.
    m_bInModalLoop = true;
    QZ::CTklWindowHelper::DoDialogBox(created, parent, 0);
    m_bInModalLoop = false;
    // Unloaded while the loop ran: the handlers that were running inside it have all returned by now.
    if (m_bDeleteAfterLoop)
        delete this;
    return 1;
}

void CMeetingAccountDlg::DestroyInstance() {
    CMeetingAccountDlg* dialog = s_pInstance;
    // Cleared before the teardown, so a nested call that arrives while windows are being destroyed
    // finds nothing left to destroy.
    s_pInstance = nullptr;
    if (!dialog)
        return;
    if (dialog->IsOpen())
        dialog->UninitDialog();
    // No window of the dialog outlives the window library, which the unload ends next; a prompt's loop ends as
    // its window goes, and the handler that ran it finds the dialog closed.
    for (IDialogStatus* status : {dialog->m_pChoiceStatus, dialog->m_pEditStatus, dialog->m_pAddedStatus})
        if (status)
            status->Prompt().DestroyPromptWindow();
    // States replaced by an earlier sign-in can still have a prompt on screen, so their windows go
    // too.
    for (IDialogStatus* status : dialog->m_retired)
        status->Prompt().DestroyPromptWindow();
    if (dialog->m_hWnd && ::IsWindow(dialog->m_hWnd))
        ::DestroyWindow(dialog->m_hWnd);
    if (dialog->m_bInModalLoop)
        dialog->m_bDeleteAfterLoop = true;
    else
        delete dialog;
}

void CMeetingAccountDlg::CloseDialog() {
    // Sent, not posted: when the call returns, UninitDialog has run and no state is current.
    // loggedIn relies on this before it replaces the states.
    if (IsOpen())
        ::SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMeetingAccountDlg::OnCancel() { CloseDialog(); }

// The library ends the dialog: it leaves its states first, as a close does, so no answer reaches a closed dialog.
void CMeetingAccountDlg::OnAsyncEndDialog(int) {
    if (!IsOpen())
        return;
    UninitDialog();
    QZ::CTklWindowHelper::EndDialog(m_hWnd, 0);
}

bool CMeetingAccountDlg::ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                              DWORD mapId) {
    switch (msg) {
        case WM_INITDIALOG:
            // InitDialog and SetMainIcons need the handle now, while DoModal stores it only after
            // CreateDlg has returned.
            if (!m_hWnd)
                m_hWnd = window;
            InitDialog();
            SetMainIcons(m_hWnd);
            result = 0;
            return true;
        case WM_CLOSE:
            // A repeated close finds the dialog no longer open and does nothing, but still counts
            // as handled, so default processing does not act on it.
            if (IsOpen()) {
                UninitDialog();
                QZ::CTklWindowHelper::EndDialog(m_hWnd, 0);
            }
            result = 0;
            return true;
        case WM_CHAR: {
            if (!m_pCurStatus)
                break;
            // Enter (13) acts as OK except in the choice state, where it goes on to OnChar like
            // other characters. Escape (27) goes to the current state's OnBtnCancel.
            if (wParam == 13 && m_pCurStatus != m_pChoiceStatus) {
                m_pCurStatus->OnBtnOK();
                result = 0;
                return true;
            }
            if (wParam == 27) {
                m_pCurStatus->OnBtnCancel();
                result = 0;
                return true;
            }
            // Starts as TRUE, so a state has to set it to FALSE to let the character through to
            // the base class.
            BOOL handled = TRUE;
            m_pCurStatus->OnChar(msg, wParam, lParam, handled);
            if (handled) {
                result = 0;
                return true;
            }
            break;
        }
        case WM_LBUTTONDOWN: {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // A click in the site field toggles the list flag. From 0 it becomes 1 and the click
            // goes on to the base class; the next click sets it back to 0 and is swallowed here. A
            // click elsewhere clears the flag and passes on.
            if (::PtInRect(&m_pSiteGroup->m_rcSiteEdit, pt)) {
                m_pSiteGroup->m_bDropListOpen = m_pSiteGroup->m_bDropListOpen ? 0 : 1;
                if (!m_pSiteGroup->m_bDropListOpen) {
                    result = 0;
                    return true;
                }
            } else {
                m_pSiteGroup->m_bDropListOpen = 0;
            }
            break;
        }
        case WM_COMMAND:
            if (DispatchCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam), result))
                return true;
            break;
        default:
            break;
    }
    return CTklDialogImpl<CMeetingAccountDlg>::ProcessWindowMessage(window, msg, wParam, lParam, result, mapId);
}

bool CMeetingAccountDlg::DispatchCommand(WORD id, WORD code, HWND control, LRESULT& result) {
    result = 0;
    switch (id) {
        case kOK:
        case kEdit:
        case kDelete:
            // Without an open dialog and a current state the command is ignored, yet it is
            // reported as handled.
            if (IsOpen() && m_pCurStatus) {
                if (id == kOK)
                    m_pCurStatus->OnBtnOK();
                else if (id == kEdit)
                    m_pCurStatus->OnBtnEdit();
                else
                    m_pCurStatus->OnBtnDelete();
            }
            return true;
        // The Cancel button closes the dialog directly, without asking the current state as Escape
        // does.
        case kCancel:
        case IDCANCEL:
            OnCancel();
            return true;
        case kSiteEdit: {
            if (code != EN_CHANGE || !m_pCurStatus)
                return false;
            // The flag is there for the state's signature; its value is not looked at, and the
            // change counts as handled.
            BOOL handled = TRUE;
            m_pCurStatus->OnSiteContentChange(code, id, control, handled);
            return true;
        }
        case kDropList:
            if (code == CBN_DROPDOWN) {
                m_pSiteGroup->SelectSiteInList();
                return true;
            }
            if (code == CBN_SELCHANGE && m_pCurStatus) {
                const POINT origin{0, 0};
                m_pSiteGroup->m_bDropListOpen =
                    ::PtInRect(&m_pSiteGroup->m_rcSiteEdit, origin) ? (m_pSiteGroup->m_bDropListOpen ? 0 : 1) : 0;
                BOOL handled = TRUE;
                m_pCurStatus->OnSiteListSelectChange(code, id, control, handled);
                return true;
            }
            return false;
        default:
            return false;
    }
}

void CMeetingAccountDlg::InitDialog() {
    CenterWindow();
    QZ::CTklWin* dialog = GetTklWin();
    // The groups and buttons are bound and the account list is loaded before the choice state
    // attaches, so its OnAttach finds them ready.
    m_pSiteGroup->Attach(this);
    m_pUserGroup->Attach(this);
    m_pInfoGroup->Attach(this);
    m_pBtnMgr->SetButtons(ControlWindow(dialog, kOK), ControlWindow(dialog, kEdit), ControlWindow(dialog, kDelete),
                          ControlWindow(dialog, kCancel));
    // Registers the button manager once even if initialisation runs again; a second entry would
    // update the buttons twice for each notice.
    if (std::find(m_observers.begin(), m_observers.end(), m_pBtnMgr) == m_observers.end())
        m_observers.push_back(m_pBtnMgr);
    m_pSiteGroup->MeetingAccountSynchron();
    SyncMeetingAccountList(MeetingAccountList());
    // Set directly, not through SwitchTo, as there is no earlier state to detach. Before the first
    // loggedIn this is null, which is why the handlers test m_pCurStatus.
    m_pCurStatus = m_pChoiceStatus;
    m_pPreStatus = nullptr;
    if (m_pCurStatus)
        m_pCurStatus->OnAttach();
}

void CMeetingAccountDlg::UninitDialog() {
    // Ends open prompts. The ShowPrompt that waits on one returns later, finds its state no longer
    // current and answers No.
    for (IDialogStatus* status : {m_pChoiceStatus, m_pEditStatus, m_pAddedStatus})
        if (status)
            status->Prompt().End();
    m_pBtnMgr->SetButtons(nullptr, nullptr, nullptr, nullptr);
    auto it = std::find(m_observers.begin(), m_observers.end(), m_pBtnMgr);
    if (it != m_observers.end())
        m_observers.erase(it);
    m_pSiteGroup->Detach();
    m_pUserGroup->Detach();
    m_pInfoGroup->Detach();
    // OnDetach runs while the state is still current but after the groups have been detached, so
    // it cannot count on their controls. Clearing the pointer afterwards makes late answers fall
    // away.
    if (m_pCurStatus)
        m_pCurStatus->OnDetach();
    m_pCurStatus = nullptr;
    m_pPreStatus = nullptr;
}

void CMeetingAccountDlg::SwitchTo(IDialogStatus* target) {
    if (!target || m_pCurStatus == target)
        return;
    if (!m_pCurStatus) {
        m_pCurStatus = target;
        target->OnAttach();
        return;
    }
    // The old state detaches while it is still current, and m_pPreStatus is set before the new one
    // attaches, so OnAttach can see where it came from. Going from choice to edit leaves choice as
    // the previous state.
    m_pCurStatus->OnDetach();
    m_pPreStatus = m_pCurStatus;
    m_pCurStatus = target;
    target->OnAttach();
}

void CMeetingAccountDlg::NotifyObservers() {
    // Iterates over a copy, so an observer that adds or removes entries during Update does not
    // invalidate the loop.
    const std::vector<IUIElementObserver*> observers = m_observers;
    for (IUIElementObserver* observer : observers)
        observer->Update(m_info);
}

void CMeetingAccountDlg::loggedIn() {
    PLUGIN_LOG(3, std::string("Entry CMeetingAccountDlg::loggedIn()"));
    // The states about to be replaced must not stay current in an open dialog.
    CloseDialog();
    m_pCurStatus = nullptr;
    m_pPreStatus = nullptr;
    // Parked states whose prompt has ended meanwhile are deleted now. This list is stored before
    // the Retire calls below, which may append to m_retired; storing it later would lose those
    // entries.
    std::vector<IDialogStatus*> retired;
    for (IDialogStatus* status : m_retired) {
        if (status->Prompt().IsShowing())
            retired.push_back(status);
        else
            delete status;
    }
    m_retired = retired;
    Retire(m_pAddedStatus);
    Retire(m_pChoiceStatus);
    // The mode is asked again at each sign-in, so both states are rebuilt to match it.
    if (CMeetingServiceHolder::GetInstance()->IsDplModeForMeetingService()) {
        m_pAddedStatus = new CAddedStatusDPL(this);
        m_pChoiceStatus = new CChoiceStatusDPL(this);
    } else {
        m_pAddedStatus = new CAddedStatus(this);
        m_pChoiceStatus = new CChoiceStatus(this);
    }
}

void CMeetingAccountDlg::RefreshAccountList() {
    // A closed dialog misses nothing, because InitDialog loads the list again when it opens.
    if (!IsOpen())
        return;
    m_pSiteGroup->MeetingAccountSynchron();
    SyncMeetingAccountList(MeetingAccountList());
}

void CMeetingAccountDlg::OnSetMeetingAccount(bool success, std::shared_ptr<RQFSolvane::MeetingAccount> account,
                                             int code, const std::string& text, const std::string& site) {
    if (!IsOpen())
        return;
    // The list is brought up to date before the state hears the answer, so its handler already
    // works with the changed accounts.
    m_pSiteGroup->MeetingAccountSynchron();
    SyncMeetingAccountList(MeetingAccountList());
    if (m_pCurStatus)
        m_pCurStatus->OnSetMeetingAccount(success ? 1 : 0, std::move(account), code, text, site);
}

void CMeetingAccountDlg::OnIsSSOSite(bool isSSO, const std::string& site) {
    // UninitDialog leaves no current state, so an answer that arrives after closing is dropped.
    if (m_pCurStatus)
        m_pCurStatus->OnIsSSOSite(isSSO, site);
}
